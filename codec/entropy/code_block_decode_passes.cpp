/*
 * Decodes the three bit-plane passes of a code-block: significance propagation, magnitude
 * refinement and cleanup. Each public entry chooses a template instance from the bypass (raw) and
 * vertically causal switches, so those branches are fixed at compile time. Each kernel walks
 * stripes of four rows column by column over a flags array and a magnitude array that share a
 * layout with a border; stripes are numbered from 1, and each column starts four entries in. A
 * sample's magnitude word holds its sign in bit 31 and its decoded bits at their plane positions.
 * Cleanup decisions are always MQ-coded.
 */
#include "entropy/code_block_decode_passes.h"

#include <cstddef>

#include "entropy/context_tables.h"
#include "entropy/significance.h"

namespace corvane {
namespace {

// Each kernel works on a local copy of the decoder, so that its registers stay
// in registers while flags and magnitudes are written, and stores it back.

template <bool kRaw>
inline uint32_t decodeDecision(MqDecoder* decoder, uint32_t context) {
    // A raw decision is one bit read without a context.
    return kRaw ? decodeRaw(decoder) : decode(decoder, context);
}

// Raw signs are read as they are; coded ones are predicted from the neighbours.
template <bool kRaw>
inline uint32_t decodeSign(MqDecoder* decoder, const uint32_t* signTable, uint16_t flags) {
    if (kRaw) return decodeRaw(decoder);
    // Four flag bits pick the table entry; its bit 31 says whether to invert the decoded bit and
    // is cleared before the entry is used as a context, so an entry with bit 31 set and a decoded
    // 0 gives negative 1.
    const uint32_t entry = signTable[(flags >> kFlagSignIndexShift) & 0xF];
    return decode(decoder, entry & ~kSignInvertBit) ^ (entry >> 31);
}

// Rows are handled by a template of their own so that each row's neighbour
// offsets are constants.
template <bool kRaw, bool kCausal, uint32_t kRow>
inline void propagateRow(MqDecoder* decoder, const DecodePassTarget& target, uint16_t* column, uint32_t* magnitude,
                         uint32_t one, ptrdiff_t stride) {
    const uint16_t flags = column[kRow];
    // Only samples that are not yet significant, lie inside the block and have at least one
    // significant neighbour are coded in this pass.
    if (!(flags & kFlagNeighbours) || (flags & (kFlagSignificant | kFlagOutside))) return;
    if (!decodeDecision<kRaw>(decoder, target.zeroCodingTable[flags & kFlagNeighbours])) {
        // Marked visited so that cleanup skips the sample in this plane.
        column[kRow] = flags | kFlagVisited;
        return;
    }
    const uint32_t negative = decodeSign<kRaw>(decoder, target.signTable, flags);
    // E.g. plane 5 and a negative sign give 0x80000020.
    magnitude[kRow] = one | (negative << 31);
    column[kRow] = flags | kFlagVisited | kFlagSignificant;
    markNeighbours(column + kRow, kRow, negative, stride, kCausal);
}

template <bool kRaw, bool kCausal>
void significanceKernel(MqDecoder* shared, const DecodePassTarget& target, uint32_t plane) {
    MqDecoder decoder = *shared;
    const StripeLayout& layout = target.layout;
    const ptrdiff_t stride = layout.stripeStride;
    const uint32_t one = 1u << plane;
    for (uint32_t stripe = 1; stripe <= layout.stripes; ++stripe) {
        uint16_t* column = target.flags + stripe * stride + 4;
        uint32_t* magnitude = target.magnitudes + stripe * stride + 4;
        for (uint32_t x = 0; x < layout.width; ++x, column += 4, magnitude += 4) {
            // One load tests all four rows of the column, skipping columns with no candidate.
            if (!anyPropagationCandidate(loadColumnFlags(column))) continue;
            propagateRow<kRaw, kCausal, 0>(&decoder, target, column, magnitude, one, stride);
            propagateRow<kRaw, kCausal, 1>(&decoder, target, column, magnitude, one, stride);
            propagateRow<kRaw, kCausal, 2>(&decoder, target, column, magnitude, one, stride);
            propagateRow<kRaw, kCausal, 3>(&decoder, target, column, magnitude, one, stride);
        }
    }
    *shared = decoder;
}

template <bool kRaw>
void refinementKernel(MqDecoder* shared, const DecodePassTarget& target, uint32_t plane,
                      uint32_t decodedPlanes) {
    MqDecoder decoder = *shared;
    const StripeLayout& layout = target.layout;
    const ptrdiff_t stride = layout.stripeStride;
    for (uint32_t stripe = 1; stripe <= layout.stripes; ++stripe) {
        const uint16_t* column = target.flags + stripe * stride + 4;
        uint32_t* magnitude = target.magnitudes + stripe * stride + 4;
        for (uint32_t x = 0; x < layout.width; ++x, column += 4, magnitude += 4) {
            // Columns without a significant sample have nothing to refine.
            if ((loadColumnFlags(column) & kColumnSignificantMask) == 0) continue;
            for (uint32_t row = 0; row < 4; ++row) {
                // Samples found in this plane have no decoded plane yet.
                if (!(magnitude[row] & decodedPlanes)) continue;
                const uint32_t context = refinementContext(magnitude[row], column[row], plane);
                // The OR places the decoded bit at this plane's position.
                magnitude[row] |= decodeDecision<kRaw>(&decoder, context) << plane;
            }
        }
    }
    *shared = decoder;
}

template <bool kCausal>
inline void becomeSignificant(MqDecoder* decoder, const DecodePassTarget& target, uint16_t* column,
                              uint32_t* magnitude, uint32_t row, uint32_t one, ptrdiff_t stride) {
    const uint16_t flags = column[row];
    // Cleanup signs are always context-coded, even when the other passes are raw.
    const uint32_t negative = decodeSign<false>(decoder, target.signTable, flags);
    magnitude[row] = one | (negative << 31);
    column[row] = flags | kFlagSignificant;
    markNeighbours(column + row, row, negative, stride, kCausal);
}

template <bool kCausal, uint32_t kRow>
inline void cleanupRow(MqDecoder* decoder, const DecodePassTarget& target, uint16_t* column, uint32_t* magnitude,
                       uint32_t one, ptrdiff_t stride) {
    const uint16_t flags = column[kRow];
    // Visited samples were coded by this plane's significance pass.
    if (flags & (kFlagVisited | kFlagSignificant | kFlagOutside)) return;
    if (!decode(decoder, target.zeroCodingTable[flags & kFlagNeighbours])) return;
    becomeSignificant<kCausal>(decoder, target, column, magnitude, kRow, one, stride);
}

template <bool kCausal>
void cleanupKernel(MqDecoder* shared, const DecodePassTarget& target, uint32_t plane) {
    MqDecoder decoder = *shared;
    const StripeLayout& layout = target.layout;
    const ptrdiff_t stride = layout.stripeStride;
    const uint32_t one = 1u << plane;
    // Run mode needs four rows in the block.
    const uint32_t fullStripes = layout.height / 4;
    for (uint32_t stripe = 1; stripe <= layout.stripes; ++stripe) {
        uint16_t* column = target.flags + stripe * stride + 4;
        uint32_t* magnitude = target.magnitudes + stripe * stride + 4;
        const bool runModeAllowed = stripe <= fullStripes;
        for (uint32_t x = 0; x < layout.width; ++x, column += 4, magnitude += 4) {
            const uint64_t flags = loadColumnFlags(column);
            // Run mode applies when the column's neighbour bits are all clear.
            if (runModeAllowed && (flags & kColumnNeighbourMask) == 0) {
                // A 0 means all four rows stay insignificant in this plane.
                if (!decode(&decoder, kRunLengthContext)) continue;
                // Two uniform decisions give the row, high bit first: 1 then 0 give row 2.
                uint32_t row = decode(&decoder, kUniformContext) << 1;
                row |= decode(&decoder, kUniformContext);
                // The found row needs no zero-coding decision, only its sign.
                becomeSignificant<kCausal>(&decoder, target, column, magnitude, row, one, stride);
                // The rows after the one found are coded one by one.
                switch (row) {
                    case 0:
                        cleanupRow<kCausal, 1>(&decoder, target, column, magnitude, one, stride);
                        [[fallthrough]];
                    case 1:
                        cleanupRow<kCausal, 2>(&decoder, target, column, magnitude, one, stride);
                        [[fallthrough]];
                    case 2:
                        cleanupRow<kCausal, 3>(&decoder, target, column, magnitude, one, stride);
                        break;
                    // Row 3 was the last row, so nothing follows.
                    default:
                        break;
                }
                continue;
            }
            if (!anyCleanupCandidate(flags)) continue;
            // Outside run mode every row is coded on its own.
            cleanupRow<kCausal, 0>(&decoder, target, column, magnitude, one, stride);
            cleanupRow<kCausal, 1>(&decoder, target, column, magnitude, one, stride);
            cleanupRow<kCausal, 2>(&decoder, target, column, magnitude, one, stride);
            cleanupRow<kCausal, 3>(&decoder, target, column, magnitude, one, stride);
        }
    }
    *shared = decoder;
}

}  // namespace

void decodeSignificancePass(MqDecoder* decoder, const DecodePassTarget& target, uint32_t plane, bool raw) {
    // Raw passes read bits without contexts; the causal switch sets how markNeighbours updates the
    // neighbours.
    if (raw) {
        if (target.verticallyCausal) {
            significanceKernel<true, true>(decoder, target, plane);
        } else {
            significanceKernel<true, false>(decoder, target, plane);
        }
    } else if (target.verticallyCausal) {
        significanceKernel<false, true>(decoder, target, plane);
    } else {
        significanceKernel<false, false>(decoder, target, plane);
    }
}

void decodeRefinementPass(MqDecoder* decoder, const DecodePassTarget& target, uint32_t plane,
                          uint32_t decodedPlanes, bool raw) {
    if (raw) {
        refinementKernel<true>(decoder, target, plane, decodedPlanes);
    } else {
        refinementKernel<false>(decoder, target, plane, decodedPlanes);
    }
}

// Cleanup has no raw variant, so only the causal switch selects the kernel.
void decodeCleanupPass(MqDecoder* decoder, const DecodePassTarget& target, uint32_t plane) {
    if (target.verticallyCausal) {
        cleanupKernel<true>(decoder, target, plane);
    } else {
        cleanupKernel<false>(decoder, target, plane);
    }
}

}  // namespace corvane
