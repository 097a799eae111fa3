// The neighbour bookkeeping that a sample's turn to significance causes, the
// same on decoding and encoding so that both see the same contexts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "entropy/code_block_layout.h"
#include "entropy/context_tables.h"

namespace corvane {

// Columns with no significant neighbour in any of their four rows are skipped
// or run-coded on the strength of one 64-bit load.
constexpr uint64_t kColumnNeighbourMask = 0x00FF00FF00FF00FFull;
constexpr uint64_t kColumnSignificantMask = 0x0200020002000200ull;

constexpr uint64_t kLaneBit8 = 0x0100010001000100ull;

inline uint64_t loadColumnFlags(const uint16_t* column) {
    uint64_t word;
    std::memcpy(&word, column, sizeof word);
    return word;
}

// Whether a significance propagation pass codes any row of the column: a row
// with a significant neighbour that is neither significant nor outside. Adding
// 0xFF to a lane's low byte carries into bit 8 when the byte is not zero;
// shifting by one and two brings the significant and outside bits there.
inline bool anyPropagationCandidate(uint64_t column) {
    const uint64_t hasNeighbour = (column & kColumnNeighbourMask) + kColumnNeighbourMask;
    const uint64_t excluded = (column >> 1) | (column >> 2);
    return (hasNeighbour & ~excluded & kLaneBit8) != 0;
}

// Whether a cleanup pass has any row of the column left: visited, significant
// and outside all clear.
inline bool anyCleanupCandidate(uint64_t column) {
    return ((column | (column >> 1) | (column >> 2)) & kLaneBit8) != kLaneBit8;
}

// Tells the eight neighbours of the sample at `sample` (row `row` of its
// stripe) that it is now significant with the given sign. In vertically causal
// mode a sample in row 0 leaves the stripe above untouched, so that no stripe
// depends on the one below it.
inline void markNeighbours(uint16_t* sample, uint32_t row, uint32_t negative, ptrdiff_t stripeStride,
                           bool verticallyCausal) {
    const uint16_t verticalSign = negative ? kFlagVerticalNegative : kFlagVerticalPositive;
    const uint16_t horizontalSign = negative ? kFlagHorizontalNegative : kFlagHorizontalPositive;
    sample[-4] |= kFlagEast | horizontalSign;
    sample[4] |= kFlagWest | horizontalSign;
    if (row != 0 || !verticallyCausal) {
        uint16_t* north = row == 0 ? sample - stripeStride + 3 : sample - 1;
        north[-4] |= kFlagSouthEast;
        north[0] |= kFlagSouth | verticalSign;
        north[4] |= kFlagSouthWest;
    }
    uint16_t* south = row == 3 ? sample + stripeStride - 3 : sample + 1;
    south[-4] |= kFlagNorthEast;
    south[0] |= kFlagNorth | verticalSign;
    south[4] |= kFlagNorthWest;
}

// Context of a refinement bit at plane `plane` for a sample significant before it.
// Without branches: every refinement bit takes it, and which of the three
// contexts comes out changes from sample to sample.
inline uint32_t refinementContext(uint32_t magnitude, uint16_t flags, uint32_t plane) {
    static_assert(kRefinementContext - kRefinementFirstContext == 1 &&
                      kRefinementContext - kRefinementFirstIsolatedContext == 2,
                  "the first refinement's contexts lie one and two below the later ones'");
    const uint32_t first = ((magnitude & kMagnitudeMask) >> (plane + 1)) == 1;
    const uint32_t isolated = (flags & kFlagNeighbours) == 0;
    return kRefinementContext - first * (1 + isolated);
}

}  // namespace corvane
