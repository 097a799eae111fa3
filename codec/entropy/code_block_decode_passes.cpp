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
    return kRaw ? decodeRaw(decoder) : decode(decoder, context);
}

// Raw signs are read as they are; coded ones are predicted from the neighbours.
template <bool kRaw>
inline uint32_t decodeSign(MqDecoder* decoder, const uint32_t* signTable, uint16_t flags) {
    if (kRaw) return decodeRaw(decoder);
    const uint32_t entry = signTable[(flags >> kFlagSignIndexShift) & 0xF];
    return decode(decoder, entry & ~kSignInvertBit) ^ (entry >> 31);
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
            if ((loadColumnFlags(column) & kColumnNeighbourMask) == 0) continue;
            for (uint32_t row = 0; row < 4; ++row) {
                const uint16_t flags = column[row];
                if (!(flags & kFlagNeighbours) || (flags & (kFlagSignificant | kFlagOutside))) continue;
                if (!decodeDecision<kRaw>(&decoder, target.zeroCodingTable[flags & kFlagNeighbours])) {
                    column[row] = flags | kFlagVisited;
                    continue;
                }
                const uint32_t negative = decodeSign<kRaw>(&decoder, target.signTable, flags);
                magnitude[row] = one | (negative << 31);
                column[row] = flags | kFlagVisited | kFlagSignificant;
                markNeighbours(column + row, row, negative, stride, kCausal);
            }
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
            if ((loadColumnFlags(column) & kColumnSignificantMask) == 0) continue;
            for (uint32_t row = 0; row < 4; ++row) {
                // Samples found in this plane have no decoded plane yet.
                if (!(magnitude[row] & decodedPlanes)) continue;
                const uint32_t context = refinementContext(magnitude[row], column[row], plane);
                magnitude[row] |= decodeDecision<kRaw>(&decoder, context) << plane;
            }
        }
    }
    *shared = decoder;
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
            uint32_t row = 0;
            if (runModeAllowed && (loadColumnFlags(column) & kColumnNeighbourMask) == 0) {
                if (!decode(&decoder, kRunLengthContext)) continue;
                row = decode(&decoder, kUniformContext) << 1;
                row |= decode(&decoder, kUniformContext);
                const uint16_t flags = column[row];
                const uint32_t negative = decodeSign<false>(&decoder, target.signTable, flags);
                magnitude[row] = one | (negative << 31);
                column[row] = flags | kFlagSignificant;
                markNeighbours(column + row, row, negative, stride, kCausal);
                ++row;
            }
            for (; row < 4; ++row) {
                const uint16_t flags = column[row];
                if (flags & (kFlagVisited | kFlagSignificant | kFlagOutside)) continue;
                if (!decode(&decoder, target.zeroCodingTable[flags & kFlagNeighbours])) continue;
                const uint32_t negative = decodeSign<false>(&decoder, target.signTable, flags);
                magnitude[row] = one | (negative << 31);
                column[row] = flags | kFlagSignificant;
                markNeighbours(column + row, row, negative, stride, kCausal);
            }
        }
    }
    *shared = decoder;
}

}  // namespace

void decodeSignificancePass(MqDecoder* decoder, const DecodePassTarget& target, uint32_t plane, bool raw) {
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

void decodeCleanupPass(MqDecoder* decoder, const DecodePassTarget& target, uint32_t plane) {
    if (target.verticallyCausal) {
        cleanupKernel<true>(decoder, target, plane);
    } else {
        cleanupKernel<false>(decoder, target, plane);
    }
}

}  // namespace corvane
