#include "entropy/code_block_encode_passes.h"

#include <cstddef>

#include "entropy/context_tables.h"
#include "entropy/significance.h"

namespace corvane {
namespace {

// Each kernel works on a local copy of the encoder, so that its registers stay
// in registers while flags are written, and stores it back.

inline void encodeSign(MqEncoder* encoder, const uint32_t* signTable, uint16_t flags, uint32_t negative) {
    const uint32_t entry = signTable[(flags >> kFlagSignIndexShift) & 0xF];
    encode(encoder, entry & ~kSignInvertBit, negative ^ (entry >> 31));
}

template <bool kCausal>
uint32_t significanceKernel(MqEncoder* shared, const EncodePassTarget& target, uint32_t plane) {
    MqEncoder encoder = *shared;
    const StripeLayout& layout = target.layout;
    const ptrdiff_t stride = layout.stripeStride;
    uint32_t newlySignificant = 0;
    for (uint32_t stripe = 1; stripe <= layout.stripes; ++stripe) {
        uint16_t* column = target.flags + stripe * stride + 4;
        const uint32_t* magnitude = target.magnitudes + stripe * stride + 4;
        for (uint32_t x = 0; x < layout.width; ++x, column += 4, magnitude += 4) {
            if ((loadColumnFlags(column) & kColumnNeighbourMask) == 0) continue;
            for (uint32_t row = 0; row < 4; ++row) {
                const uint16_t flags = column[row];
                if (!(flags & kFlagNeighbours) || (flags & (kFlagSignificant | kFlagOutside))) continue;
                const uint32_t bit = (magnitude[row] >> plane) & 1u;
                encode(&encoder, target.zeroCodingTable[flags & kFlagNeighbours], bit);
                if (!bit) {
                    column[row] = flags | kFlagVisited;
                    continue;
                }
                const uint32_t negative = magnitude[row] >> 31;
                encodeSign(&encoder, target.signTable, flags, negative);
                column[row] = flags | kFlagVisited | kFlagSignificant;
                markNeighbours(column + row, row, negative, stride, kCausal);
                ++newlySignificant;
            }
        }
    }
    *shared = encoder;
    return newlySignificant;
}

uint32_t refinementKernel(MqEncoder* shared, const EncodePassTarget& target, uint32_t plane,
                          uint32_t codedPlanes) {
    MqEncoder encoder = *shared;
    const StripeLayout& layout = target.layout;
    const ptrdiff_t stride = layout.stripeStride;
    uint32_t refined = 0;
    for (uint32_t stripe = 1; stripe <= layout.stripes; ++stripe) {
        const uint16_t* column = target.flags + stripe * stride + 4;
        const uint32_t* magnitude = target.magnitudes + stripe * stride + 4;
        for (uint32_t x = 0; x < layout.width; ++x, column += 4, magnitude += 4) {
            if ((loadColumnFlags(column) & kColumnSignificantMask) == 0) continue;
            for (uint32_t row = 0; row < 4; ++row) {
                // Significant before this plane: a bit in a plane already coded.
                if (!(magnitude[row] & codedPlanes)) continue;
                encode(&encoder, refinementContext(magnitude[row], column[row], plane), (magnitude[row] >> plane) & 1u);
                ++refined;
            }
        }
    }
    *shared = encoder;
    return refined;
}

template <bool kCausal>
uint32_t cleanupKernel(MqEncoder* shared, const EncodePassTarget& target, uint32_t plane) {
    MqEncoder encoder = *shared;
    const StripeLayout& layout = target.layout;
    const ptrdiff_t stride = layout.stripeStride;
    const uint32_t fullStripes = layout.height / 4;
    uint32_t newlySignificant = 0;
    for (uint32_t stripe = 1; stripe <= layout.stripes; ++stripe) {
        uint16_t* column = target.flags + stripe * stride + 4;
        const uint32_t* magnitude = target.magnitudes + stripe * stride + 4;
        const bool runModeAllowed = stripe <= fullStripes;
        for (uint32_t x = 0; x < layout.width; ++x, column += 4, magnitude += 4) {
            uint32_t row = 0;
            if (runModeAllowed && (loadColumnFlags(column) & kColumnNeighbourMask) == 0) {
                const uint32_t bits = ((magnitude[0] >> plane) & 1u) | (((magnitude[1] >> plane) & 1u) << 1) |
                                      (((magnitude[2] >> plane) & 1u) << 2) | (((magnitude[3] >> plane) & 1u) << 3);
                if (bits == 0) {
                    encode(&encoder, kRunLengthContext, 0);
                    continue;
                }
                row = static_cast<uint32_t>(__builtin_ctz(bits));
                encode(&encoder, kRunLengthContext, 1);
                encode(&encoder, kUniformContext, row >> 1);
                encode(&encoder, kUniformContext, row & 1u);
                const uint16_t flags = column[row];
                const uint32_t negative = magnitude[row] >> 31;
                encodeSign(&encoder, target.signTable, flags, negative);
                column[row] = flags | kFlagSignificant;
                markNeighbours(column + row, row, negative, stride, kCausal);
                ++newlySignificant;
                ++row;
            }
            for (; row < 4; ++row) {
                const uint16_t flags = column[row];
                if (flags & (kFlagVisited | kFlagSignificant | kFlagOutside)) continue;
                const uint32_t bit = (magnitude[row] >> plane) & 1u;
                encode(&encoder, target.zeroCodingTable[flags & kFlagNeighbours], bit);
                if (!bit) continue;
                const uint32_t negative = magnitude[row] >> 31;
                encodeSign(&encoder, target.signTable, flags, negative);
                column[row] = flags | kFlagSignificant;
                markNeighbours(column + row, row, negative, stride, kCausal);
                ++newlySignificant;
            }
        }
    }
    *shared = encoder;
    return newlySignificant;
}

}  // namespace

uint32_t encodeSignificancePass(MqEncoder* encoder, const EncodePassTarget& target, uint32_t plane) {
    return target.verticallyCausal ? significanceKernel<true>(encoder, target, plane)
                                   : significanceKernel<false>(encoder, target, plane);
}

uint32_t encodeRefinementPass(MqEncoder* encoder, const EncodePassTarget& target, uint32_t plane,
                              uint32_t codedPlanes) {
    return refinementKernel(encoder, target, plane, codedPlanes);
}

uint32_t encodeCleanupPass(MqEncoder* encoder, const EncodePassTarget& target, uint32_t plane) {
    return target.verticallyCausal ? cleanupKernel<true>(encoder, target, plane)
                                   : cleanupKernel<false>(encoder, target, plane);
}

}  // namespace corvane
