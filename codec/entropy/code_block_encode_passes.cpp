/*
 * Codes the three passes of one plane from the sign-magnitude words and the flags of the stripe
 * layout into an MQ encoder. The caller runs them in plane order: significance propagation,
 * refinement, cleanup. The flags array, the per-stripe `stripeSignificant` bytes and the visited
 * marks are shared state: a pass reads what the earlier passes wrote. Propagation and cleanup mark
 * samples significant, update their neighbours and flag their stripe. Refinement only reads that
 * state. The public entry points pick a template for causal or non-causal neighbour marking.
 */
#include "entropy/code_block_encode_passes.h"

#include <cstddef>

#include "entropy/context_tables.h"
#include "entropy/significance.h"

namespace corvane {
namespace {

// Each kernel works on a local copy of the encoder, so that its registers stay
// in registers while flags are written, and stores it back. It takes the
// target by value for the same reason: the compiler lets any pointer store
// (the contexts' state pointers) change a pointer reached through a reference.

inline void encodeSign(MqEncoder* encoder, const uint32_t* signTable, uint16_t flags, uint32_t negative) {
    // The top bit of the entry is XORed with the sign to give the coded symbol; the rest, with
    // kSignInvertBit masked off, is the context.
    const uint32_t entry = signTable[(flags >> kFlagSignIndexShift) & 0xF];
    encode(encoder, entry & ~kSignInvertBit, negative ^ (entry >> 31));
}

template <bool kCausal>
inline void becomeSignificant(MqEncoder* encoder, const EncodePassTarget& target, uint16_t* column,
                              const uint32_t* magnitude, uint32_t row, uint16_t visited, ptrdiff_t stride) {
    const uint16_t flags = column[row];
    // Bit 31 of the sign-magnitude word is the sign, so `negative` is 0 or 1.
    const uint32_t negative = magnitude[row] >> 31;
    encodeSign(encoder, target.signTable, flags, negative);
    // `visited` is kFlagVisited from propagation and 0 from cleanup. The sample becomes
    // significant here, and its neighbours' flags are updated from it.
    column[row] = flags | visited | kFlagSignificant;
    markNeighbours(column + row, row, negative, stride, kCausal);
}

// Rows are handled by templates of their own so that each row's neighbour
// offsets are constants. Both return whether the row became significant.
template <bool kCausal, uint32_t kRow>
inline uint32_t propagateRow(MqEncoder* encoder, const EncodePassTarget& target, uint16_t* column,
                             const uint32_t* magnitude, uint32_t plane, ptrdiff_t stride) {
    const uint16_t flags = column[kRow];
    // Only a sample with a significant neighbour is coded here, and not when it is already
    // significant or lies outside the block.
    if (!(flags & kFlagNeighbours) || (flags & (kFlagSignificant | kFlagOutside))) return 0;
    const uint32_t bit = (magnitude[kRow] >> plane) & 1u;
    encode(encoder, target.zeroCodingTable[flags & kFlagNeighbours], bit);
    if (!bit) {
        // The visited mark makes the cleanup pass of this plane skip the sample, because its bit
        // was already coded.
        column[kRow] = flags | kFlagVisited;
        return 0;
    }
    becomeSignificant<kCausal>(encoder, target, column, magnitude, kRow, kFlagVisited, stride);
    return 1;
}

template <bool kCausal, uint32_t kRow>
inline uint32_t cleanupRow(MqEncoder* encoder, const EncodePassTarget& target, uint16_t* column,
                           const uint32_t* magnitude, uint32_t plane, ptrdiff_t stride) {
    const uint16_t flags = column[kRow];
    // Samples coded by this plane's propagation pass, samples already significant and rows outside
    // the block are not cleanup candidates.
    if (flags & (kFlagVisited | kFlagSignificant | kFlagOutside)) return 0;
    const uint32_t bit = (magnitude[kRow] >> plane) & 1u;
    encode(encoder, target.zeroCodingTable[flags & kFlagNeighbours], bit);
    if (!bit) return 0;
    becomeSignificant<kCausal>(encoder, target, column, magnitude, kRow, 0, stride);
    return 1;
}

template <bool kCausal>
uint32_t significanceKernel(MqEncoder* shared, const EncodePassTarget target, uint32_t plane) {
    MqEncoder encoder = *shared;
    const StripeLayout& layout = target.layout;
    const ptrdiff_t stride = layout.stripeStride;
    uint8_t* stripeSignificant = target.stripeSignificant;
    uint32_t newlySignificant = 0;
    // Stripes run from 1 to `stripes`, so the reads at stripe - 1 and stripe + 1 land on border
    // entries at the ends.
    for (uint32_t stripe = 1; stripe <= layout.stripes; ++stripe) {
        // A candidate needs a significant neighbour, in this stripe or the next one up or down.
        if (!(stripeSignificant[stripe - 1] | stripeSignificant[stripe] | stripeSignificant[stripe + 1])) continue;
        const uint32_t before = newlySignificant;
        uint16_t* column = target.flags + stripe * stride + 4;
        const uint32_t* magnitude = target.magnitudes + stripe * stride + 4;
        for (uint32_t x = 0; x < layout.width; ++x, column += 4, magnitude += 4) {
            // The flags of the column's four rows are tested at once; columns with no candidate
            // row cost no decision.
            if (!anyPropagationCandidate(loadColumnFlags(column))) continue;
            newlySignificant += propagateRow<kCausal, 0>(&encoder, target, column, magnitude, plane, stride);
            newlySignificant += propagateRow<kCausal, 1>(&encoder, target, column, magnitude, plane, stride);
            newlySignificant += propagateRow<kCausal, 2>(&encoder, target, column, magnitude, plane, stride);
            newlySignificant += propagateRow<kCausal, 3>(&encoder, target, column, magnitude, plane, stride);
        }
        // Stripes go top to bottom, so the next stripe's neighbour test already sees this one as
        // significant.
        if (newlySignificant != before) stripeSignificant[stripe] = 1;
    }
    *shared = encoder;
    return newlySignificant;
}

uint32_t refinementKernel(MqEncoder* shared, const EncodePassTarget target, uint32_t plane,
                          uint32_t codedPlanes) {
    MqEncoder encoder = *shared;
    const StripeLayout& layout = target.layout;
    const ptrdiff_t stride = layout.stripeStride;
    uint32_t refined = 0;
    for (uint32_t stripe = 1; stripe <= layout.stripes; ++stripe) {
        // Refinement needs a significant sample inside the stripe itself, not just in a
        // neighbouring stripe.
        if (!target.stripeSignificant[stripe]) continue;
        const uint16_t* column = target.flags + stripe * stride + 4;
        const uint32_t* magnitude = target.magnitudes + stripe * stride + 4;
        for (uint32_t x = 0; x < layout.width; ++x, column += 4, magnitude += 4) {
            if ((loadColumnFlags(column) & kColumnSignificantMask) == 0) continue;
            for (uint32_t row = 0; row < 4; ++row) {
                // Significant before this plane: a bit in a plane already coded.
                if (!(magnitude[row] & codedPlanes)) continue;
                // The refinement context comes from the word, the flags and the plane.
                encode(&encoder, refinementContext(magnitude[row], column[row], plane), (magnitude[row] >> plane) & 1u);
                ++refined;
            }
        }
    }
    *shared = encoder;
    return refined;
}

template <bool kCausal>
uint32_t cleanupKernel(MqEncoder* shared, const EncodePassTarget target, uint32_t plane) {
    MqEncoder encoder = *shared;
    const StripeLayout& layout = target.layout;
    const ptrdiff_t stride = layout.stripeStride;
    // Run mode needs four rows in the block.
    const uint32_t fullStripes = layout.height / 4;
    uint32_t newlySignificant = 0;
    for (uint32_t stripe = 1; stripe <= layout.stripes; ++stripe) {
        // Only stripes numbered up to height / 4 have four rows, so a partial last stripe is never
        // run-coded.
        const bool runModeAllowed = stripe <= fullStripes;
        // Far from every significant sample each column is run-coded, and
        // with no bit of the stripe in this plane each run is empty.
        if (runModeAllowed &&
            !(target.stripeSignificant[stripe - 1] | target.stripeSignificant[stripe] |
              target.stripeSignificant[stripe + 1]) &&
            ((target.stripeMagnitudes[stripe] & kMagnitudeMask) >> plane) == 0) {
            // With no significant neighbour anywhere and no bit at or above this plane, every
            // column would send one run-length 0. For example, magnitudes ORing to 5 at plane 3
            // give 5 >> 3 == 0.
            for (uint32_t x = 0; x < layout.width; ++x) encode(&encoder, kRunLengthContext, 0);
            continue;
        }
        const uint32_t before = newlySignificant;
        uint16_t* column = target.flags + stripe * stride + 4;
        const uint32_t* magnitude = target.magnitudes + stripe * stride + 4;
        for (uint32_t x = 0; x < layout.width; ++x, column += 4, magnitude += 4) {
            const uint64_t flags = loadColumnFlags(column);
            // A column whose neighbour bits are all clear is run-coded, whatever its magnitudes.
            if (runModeAllowed && (flags & kColumnNeighbourMask) == 0) {
                // No row of a run-coded column is significant yet, so none has
                // a bit above this plane and one test covers all four.
                if ((((magnitude[0] | magnitude[1] | magnitude[2] | magnitude[3]) & kMagnitudeMask) >> plane) == 0) {
                    encode(&encoder, kRunLengthContext, 0);
                    continue;
                }
                // Bits 0 to 3 hold this plane's bit of rows 0 to 3. The test above makes `bits`
                // nonzero, which __builtin_ctz needs. For example, rows 2 and 3 set give 0b1100,
                // and the ctz is 2.
                const uint32_t bits = ((magnitude[0] >> plane) & 1u) | (((magnitude[1] >> plane) & 1u) << 1) |
                                      (((magnitude[2] >> plane) & 1u) << 2) | (((magnitude[3] >> plane) & 1u) << 3);
                const uint32_t row = static_cast<uint32_t>(__builtin_ctz(bits));
                encode(&encoder, kRunLengthContext, 1);
                // The first row with a 1 is sent as two uniform bits, high bit first: row 2 is
                // sent as 1, 0.
                encode(&encoder, kUniformContext, row >> 1);
                encode(&encoder, kUniformContext, row & 1u);
                // The run mode coded this row's bit, so only its sign follows.
                becomeSignificant<kCausal>(&encoder, target, column, magnitude, row, 0, stride);
                ++newlySignificant;
                // The rows after the one found are coded one by one.
                switch (row) {
                    case 0:
                        newlySignificant += cleanupRow<kCausal, 1>(&encoder, target, column, magnitude, plane, stride);
                        [[fallthrough]];
                    case 1:
                        newlySignificant += cleanupRow<kCausal, 2>(&encoder, target, column, magnitude, plane, stride);
                        [[fallthrough]];
                    case 2:
                        newlySignificant += cleanupRow<kCausal, 3>(&encoder, target, column, magnitude, plane, stride);
                        break;
                    default:
                        break;
                }
                continue;
            }
            // Columns that are not run-coded fall back to coding each candidate row.
            if (!anyCleanupCandidate(flags)) continue;
            newlySignificant += cleanupRow<kCausal, 0>(&encoder, target, column, magnitude, plane, stride);
            newlySignificant += cleanupRow<kCausal, 1>(&encoder, target, column, magnitude, plane, stride);
            newlySignificant += cleanupRow<kCausal, 2>(&encoder, target, column, magnitude, plane, stride);
            newlySignificant += cleanupRow<kCausal, 3>(&encoder, target, column, magnitude, plane, stride);
        }
        // The later passes of this plane and of lower planes read this flag to skip stripes.
        if (newlySignificant != before) target.stripeSignificant[stripe] = 1;
    }
    *shared = encoder;
    return newlySignificant;
}

}  // namespace

uint32_t encodeSignificancePass(MqEncoder* encoder, const EncodePassTarget& target, uint32_t plane) {
    // Both helpers take the target by value, so each pass works on a copy.
    return target.verticallyCausal ? significanceKernel<true>(encoder, target, plane)
                                   : significanceKernel<false>(encoder, target, plane);
}

// Only samples with a bit in `codedPlanes` are refined, so it must hold the planes whose cleanup
// pass has already been coded.
uint32_t encodeRefinementPass(MqEncoder* encoder, const EncodePassTarget& target, uint32_t plane,
                              uint32_t codedPlanes) {
    return refinementKernel(encoder, target, plane, codedPlanes);
}

// The cleanup pass reads the visited marks of this plane's propagation pass, so it runs after that
// pass.
uint32_t encodeCleanupPass(MqEncoder* encoder, const EncodePassTarget& target, uint32_t plane) {
    return target.verticallyCausal ? cleanupKernel<true>(encoder, target, plane)
                                   : cleanupKernel<false>(encoder, target, plane);
}

}  // namespace corvane
