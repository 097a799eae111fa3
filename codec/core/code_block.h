// A code-block: the unit of tier-1 coding inside one precinct of one band.
#pragma once

#include <cstdint>

#include "entropy/code_block_layout.h"

namespace corvane {

struct CodeBlockBox {
    uint32_t x0, y0, x1, y1;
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
    // One entry per layer of the tile.
    uint32_t* layerPasses;
    uint32_t* layerBytes;
    uint32_t* layerStreamOffsets;
    uint32_t* layerBufferPositions;
    unsigned char* data;      // the block's bytes in the tile buffer
    uint32_t* segmentLengths; // kCodeBlockSegmentCapacity entries
};

}  // namespace corvane

namespace corvane {

// Fills the boxes of code-block (i, j) of a band part whose code-block grid and
// clipped box are given, with exponents xcb and ycb.
void codeBlockLayOut(CodeBlock* block, const CodeBlockBox* grid, const CodeBlockBox* bandPart, uint32_t xcb,
                     uint32_t ycb, uint32_t i, uint32_t j);

}  // namespace corvane
