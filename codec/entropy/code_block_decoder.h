// Tier-1 decoding of one code-block: from its codeword segments to the
// sign-magnitude coefficients of a bordered block.
#pragma once

#include <cstdint>

#include "entropy/code_block_layout.h"

namespace corvane {

enum ReconstructionMode : uint8_t {
    kReconstructReversible = 0,    // 5/3 filter: exact integers when every pass arrived
    kReconstructIrreversible = 1,  // 9/7 filter: one extra low bit for the mid-point
};

// Planes a magnitude word can carry through reconstruction: the irreversible
// path doubles the magnitude, and both keep bit 30 clear below the sign.
constexpr int32_t kMaxReversiblePlanes = 30;
constexpr int32_t kMaxIrreversiblePlanes = 29;

struct CodeBlockDecoding {
    uint32_t width;
    uint32_t height;
    int32_t magnitudePlanes;          // Nb: the band's planes less the zero planes signalled;
                                      // below 0 down to -roiShift when a region shift lifts the block
    uint32_t passes;                  // P: passes received over all layers decoded
    const uint8_t* zeroCodingTable;   // the 256-entry table of the block's band
    const uint32_t* signTable;        // 16 entries
    const uint8_t* data;              // all codeword segments back to back
    uint32_t dataLength;
    const uint32_t* segmentLengths;   // one per segment in coding order, summed over layers
    uint32_t segmentCount;
    CodeBlockStyle style;
    uint8_t reconstruction;           // ReconstructionMode
    uint8_t roiShift;                 // 0 without a region of interest
};

// Decodes the block into `output`, codeBlockWords(width, height) words laid
// out column by column, sample (x, y) at (x + 1) * (height + 2) + y + 1; the
// border words are left as they are. Missing or damaged data gives wrong
// coefficients, never an error; a segment reaching past `dataLength` is cut
// there. Returns 0, or -19 with the output untouched when the block cannot be
// decoded safely: more planes than a word holds, more segments than the list
// holds, a negative plane count, an unknown reconstruction mode, or a scratch
// or output too small for the block.
//
// Not reentrant: all decoding in the process shares one arithmetic decoder.
int32_t decodeCodeBlock(const CodeBlockDecoding* block, CodeBlockScratch* scratch, uint32_t* output,
                        uint64_t outputWords);

}  // namespace corvane
