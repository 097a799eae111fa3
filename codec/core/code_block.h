// A code-block: the unit of tier-1 coding inside one precinct of one band.
#pragma once

#include <cstdint>

#include "entropy/code_block_layout.h"

namespace corvane {

struct CodeBlockBox {
    uint32_t x0, y0, x1, y1;
};

struct CodeBlock;

// The encoder's record of a coded block and rate control's state for it. The
// block feeder fills the first five fields right after encodeCodeBlock and
// storeCodeBlockBytes; rate control owns the rest.
struct CodeBlockCoding {
    uint32_t passes;        // P: 3K - 2 coding passes, 0 for an all-zero block
    uint32_t bitPlanes;     // K: magnitude bit-planes the coder coded
    uint32_t codedLength;   // bytes stored at CodeBlock::data
    // encodeCodeBlock's pass records, P + 1 entries each: index P - 1 is the
    // first pass, 0 the last, and index P reads 0 (nothing coded yet).
    // passLengths holds the cumulative truncation lengths; passSlopes the
    // cumulative distortions, which computeSlopes turns into slopes.
    uint32_t* passLengths;
    float* passSlopes;
    uint32_t consumed;      // pass entries the allocation has gone past; the cursor is entry P - 1 - consumed
    uint32_t takenLength;   // truncation length of the contribution, before capping at codedLength
    uint8_t started;
    uint8_t frozen;         // its next step did not fit: no further steps in this tile
    // Rate control's ordering of the tile's blocks (a search tree in visiting
    // order) and the packet the block belongs to.
    uint32_t visitIndex;
    float subtreeBestSlope;
    CodeBlock* earlier;
    CodeBlock* later;
    uint32_t component, resolution, precinct;
};

struct CodeBlock {
    uint32_t lblock;          // length-indicator bits, 3 when laid out
    uint32_t passesIncluded;  // coding passes over all layers read so far
    uint32_t bytesIncluded;
    uint32_t zeroBitPlanes;   // signalled at the block's first inclusion
    uint32_t segmentCount;    // segments the passes so far have started
    CodeBlockBox unclipped;
    CodeBlockBox clipped;
    uint32_t width, height;   // of the clipped box
    // One entry per layer of the tile. The encoder writes one layer: rate
    // control sets layerPasses[0] and layerBytes[0], and the packet writer
    // copies layerBytes[0] bytes from data + layerBufferPositions[0] (0).
    uint32_t* layerPasses;
    uint32_t* layerBytes;
    uint32_t* layerStreamOffsets;
    uint32_t* layerBufferPositions;
    // Decoder: the block's bytes in the tile buffer. Encoder: its coded bytes
    // in the code-block byte pool.
    const unsigned char* data;
    // Decoder: kCodeBlockSegmentCapacity entries. Encoder, with termination on
    // each pass: encodeCodeBlock's segment list, one length per pass in coding
    // order, which the packet writer sends pass by pass.
    uint32_t* segmentLengths;
    CodeBlockCoding coding;   // encoder only
};

}  // namespace corvane

namespace corvane {

// Fills the boxes of code-block (i, j) of a band part whose code-block grid and
// clipped box are given, with exponents xcb and ycb.
void codeBlockLayOut(CodeBlock* block, const CodeBlockBox* grid, const CodeBlockBox* bandPart, uint32_t xcb,
                     uint32_t ycb, uint32_t i, uint32_t j);

}  // namespace corvane
