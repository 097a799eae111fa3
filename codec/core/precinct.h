// Precincts of a resolution and their parts in each subband.
#pragma once

#include <cstdint>

#include "core/code_block.h"
#include "core/tag_tree.h"

namespace corvane {

struct PrecinctBand {
    CodeBlockBox box;         // the precinct mapped onto the band grid
    CodeBlockBox clipped;     // that box clamped into the band
    CodeBlockBox blockGrid;   // aligned outward to whole code-blocks
    uint32_t blocksAcross;
    uint32_t blocksDown;
    TagTree inclusion;
    TagTree zeroBitPlanes;
    CodeBlock* codeBlocks;    // blocksAcross x blocksDown, raster order
    // Quantisation of the band this part lies in (every part of a band holds the same).
    uint32_t bitPlanes;       // magnitude bit-planes Mb
    float stepScale;          // dequantisation factor (decoder), quantiser divisor (encoder)
    float normWeight;         // encoder: synthesis norm, with the colour transform's
    float gainStep;           // encoder, reversible: 1 LL, 2 HL and LH, 4 HH
    float distortionWeight;   // encoder: squared index error to distortion
};

struct PacketHeaderBuffer {
    unsigned char* data;
    uint32_t size;
};

struct Precinct {
    uint32_t px0, py0, px1, py1;  // on the resolution grid, not clipped
    uint32_t empty;               // nothing of the resolution falls inside
    uint32_t codeBlockCount;      // over all its bands
    PrecinctBand* bands;          // one per band of the resolution
    PacketHeaderBuffer* headerBuffers;  // one per layer; the decoder uses the first
    uint32_t* layerRead;          // one per layer: that layer's packet was read
    uint32_t measuredHeaderLength;  // encoder: its layer-0 packet header as rate control last measured it
};

// Bytes of the decoder's packet-header work buffer of a precinct.
inline uint64_t precinctHeaderBufferBytes(uint64_t codeBlockCount) {
    return 512 + 10 * codeBlockCount;
}

}  // namespace corvane
