// Tier-1 encoding of one code-block: its coded bytes, and for every coding
// pass a truncation length and the distortion the pass removes, for rate
// control to choose from.
#pragma once

#include <cstdint>

#include "entropy/code_block_layout.h"

namespace corvane {

// A buffer of the caller's was too small for what the block needs.
constexpr int32_t kStatusBufferTooSmall = -3;

// Magnitude planes a sign-magnitude word holds.
constexpr uint32_t kMaxEncodedPlanes = 31;

struct CodeBlockEncoding {
    const uint32_t* coefficients;     // codeBlockWords(width, height) words, column by column,
                                      // sample (x, y) at (x + 1) * (height + 2) + y + 1
    uint32_t width;
    uint32_t height;
    uint32_t bitPlanes;               // K: significant bits of the largest magnitude
    uint32_t passes;                  // P: normally 3K - 2
    const uint8_t* zeroCodingTable;   // the 256-entry table of the block's band
    const uint32_t* signTable;        // 16 entries
    float distortionWeight;           // the band's weight
    CodeBlockStyle style;             // bypass is not offered on encoding
};

// Per pass records, indexed against coding order: the passes of plane p are
// at 3p + 2 (significance propagation), 3p + 1 (refinement) and 3p (cleanup),
// and index 3K - 2 holds zeros for the state before the first pass.
struct CodeBlockPassRecords {
    uint32_t* lengths;          // cumulative codeword length if truncated after the pass
    float* distortions;         // cumulative distortion reduction up to the pass
    uint32_t capacity;          // entries of each array, at least 3K - 1
    uint32_t* segmentLengths;   // termination on each pass only: one per pass, in coding order
    uint32_t segmentCapacity;
};

// Bytes that the coded data of a block can never exceed, whatever its
// coefficients; an output of this size cannot overflow.
uint64_t codeBlockCodedBytesBound(uint32_t width, uint32_t height, uint32_t bitPlanes);

// Codes min(P, 3K - 2) passes into `output` and stores the byte count in
// `bytesWritten`. Returns 0; -8 for the bypass style, K above 31 or a block
// taller than 1024 rows; -3 when the scratch, the records or the output are
// too small (the output may then hold a partial codeword).
int32_t encodeCodeBlock(const CodeBlockEncoding* block, CodeBlockScratch* scratch, uint8_t* output,
                        uint32_t outputCapacity, CodeBlockPassRecords* records, uint32_t* bytesWritten);

}  // namespace corvane
