// One component of one tile, with its coding and quantisation parameters and
// its partition into resolutions, precincts, bands and code-blocks.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"
#include "core/resolution.h"
#include "entropy/code_block_layout.h"

namespace corvane {

constexpr uint32_t kMaxDecompositionLevels = 32;
constexpr uint32_t kMaxBands = 3 * kMaxDecompositionLevels + 1;
constexpr uint8_t kWholeResolutionPrecinct = 0xFF;  // PPx = PPy = 15: the resolution is one precinct

// Which header a coding or quantisation parameter came from; a later segment
// replaces one of lower or equal precedence.
enum Precedence : uint8_t {
    kPrecedenceNone = 0,
    kPrecedenceMainDefault = 1,    // COD, QCD in the main header
    kPrecedenceMainComponent = 2,  // COC, QCC in the main header
    kPrecedenceTileDefault = 3,    // COD, QCD in a tile-part header
    kPrecedenceTileComponent = 4,  // COC, QCC in a tile-part header
};

enum QuantizationStyle : uint8_t {
    kQuantizationNone = 0,
    kQuantizationScalarDerived = 1,
    kQuantizationScalarExpounded = 2,
};

struct TileComponent {
    uint8_t codingStylePrecedence;
    uint8_t xcb, ycb;               // code-block exponents
    uint8_t levels;
    uint8_t reversible;
    CodeBlockStyle style;
    uint8_t usesPrecincts;
    uint8_t precinctExponents[kMaxDecompositionLevels + 1];  // PPx in the low, PPy in the high nibble

    uint8_t quantizationPrecedence;
    uint8_t quantizationStyle;
    uint8_t guardBits;
    uint32_t exponents[kMaxBands];  // band 0 the lowest LL, then HL, LH, HH from level NL down
    uint32_t mantissas[kMaxBands];
    uint8_t quantizationBands;      // bands given by the segment, all of them when derived
    uint8_t roiShift;

    uint32_t tcx0, tcy0, tcx1, tcy1;
    uint32_t width, height;
    uint32_t outputWidth, outputHeight;
    uint32_t linesProduced, linesDelivered;

    Resolution* resolutions;        // levels + 1, all records in `partition`
    CodecBlock partition;
    uint8_t partitionStale;         // parameters changed since the partition was built
};

uint8_t codeBlockStyleBits(const CodeBlockStyle* style);
CodeBlockStyle codeBlockStyleFromBits(uint32_t bits);

}  // namespace corvane

namespace corvane {

// Lays out the partition of a tile-component whose tile has `layers` layers:
// without a cursor base it only counts bytes; over an allocated block it places
// and fills every record. Returns the resolution array (null while sizing).
Resolution* tileComponentLayOutPartition(LayoutCursor* cursor, const TileComponent* component, uint32_t layers);

}  // namespace corvane
