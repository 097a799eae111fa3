// Quantization step sizes of the subbands in both directions, dequantization
// of decoded code-blocks, the encoder's quantizer and its region of interest.
//
// Irreversible samples and coefficients are carried at the fixed-point scale
// 2^S, S = 32 - G - B (G guard bits, B the component's precision), so that a
// full-scale sample is 2^(32 - G); reversible data is never scaled.
#pragma once

#include <cstdint>

#include "core/tile_component.h"
#include "entropy/code_block_layout.h"

namespace corvane {

// Decoder: writes `bitPlanes` and `stepScale` into every part of every band of
// the component's partition, from its quantization style, guard bits,
// exponents and mantissas; for the derived style, first writes each band's
// exponent and mantissa, derived from band 0's. Band b of resolution r is 0
// for LL, else 1 + 3 (r - 1) + k, k = 0, 1, 2 for HL, LH, HH. A derived
// exponent that would fall below 0 is taken as 0, and `bitPlanes` never falls
// below 0.
void setUpDecoderSteps(TileComponent* component);

// Dequantizers of a decoded code-block. `block` holds (w + 2) x (h + 2)
// sign-magnitude words column by column, sample (x, y) at index
// (x + 1) * (h + 2) + y + 1, sign in bit 31 and magnitude in bits 0..30;
// `plane` points at the block's first coefficient in the interleaved plane,
// and neighbours in the band lie `columnStep` and `rowStep` apart there.
//
// Reversible: the signed magnitude.
void dequantizeBlockReversible(const uint32_t* block, uint32_t w, uint32_t h, int32_t* plane, uint64_t columnStep,
                               uint64_t rowStep);
// Irreversible: magnitude * stepScale * 0.5 in single precision, signed; the
// magnitude carries one extra low bit, so the half gives the mid-point.
void dequantizeBlockIrreversible(const uint32_t* block, uint32_t w, uint32_t h, float stepScale, float* plane,
                                 uint64_t columnStep, uint64_t rowStep);
// Irreversible without decomposition levels: the same product truncated toward
// zero, saturated to the 32-bit range.
void dequantizeBlockTruncated(const uint32_t* block, uint32_t w, uint32_t h, float stepScale, int32_t* plane,
                              uint64_t columnStep, uint64_t rowStep);

// Encoder.

// The base step the encoder derives every band's step from (bits 0x3B7FFF29,
// slightly below 2^-8).
constexpr float kEncoderBaseStep = 0.0039062f;

// A positive value as (1 + mantissa / 2048) * 2^-exponent, the mantissa
// rounded to 11 bits (a mantissa that rounds up to 2048 wraps to 0 with the
// exponent one smaller). Non-positive and non-finite values give {0, 0}.
struct StepSplit {
    int32_t exponent;
    uint32_t mantissa;
};
StepSplit splitStep(float value);

// Sets every band part's `normWeight` (the band's synthesis norm for the
// component's filter, times the colour transform's norm of the component when
// `colourTransform` is set and the component is one of the first three) and
// `gainStep` (1 for LL, 2 for HL and LH, 4 for HH).
void setEncoderBandWeights(TileComponent* component, uint32_t componentIndex, bool colourTransform);

// Derives the exponents and mantissas of every band from `baseStep` by the
// component's quantization style and writes them into the component, then
// `bitPlanes`, `stepScale` and `distortionWeight` into every band part; the
// `normWeight` and `gainStep` of the parts must be set. `precision` is the
// component's bit depth without its sign. Exponents are kept to the 5 bits a
// codestream can carry.
void encoderDeriveSteps(TileComponent* component, uint32_t precision, float baseStep);

// The encoder's sample scale of a component: 2^precision for the reversible
// style, 2^(32 - G) for the others.
double encoderSampleScale(const TileComponent* component, uint32_t precision);

// The sign-magnitude word of a coefficient for tier-1: trunc(|c| / stepScale),
// at most 2^31 - 1, with bit 31 set for c < 0 (not for -0.0 or NaN, whose
// magnitude is 0). Inline: the block feeders call it once per coefficient.
inline uint32_t quantizeCoefficient(float coefficient, float stepScale) {
    const float magnitude = (coefficient < 0.0f ? -coefficient : coefficient) / stepScale;
    // NaN, from a NaN coefficient or a zero step over zero, becomes 0; the
    // rest truncates, with selects rather than branches.
    const float known = magnitude >= 0.0f ? magnitude : 0.0f;
    const uint32_t index =
        known >= 2147483647.0f ? kMagnitudeMask : static_cast<uint32_t>(static_cast<int32_t>(known));
    return index | (coefficient < 0.0f ? kSignBit : 0u);
}

// The same for a reversible coefficient: its magnitude, at most 2^31 - 1.
inline uint32_t quantizeReversibleCoefficient(int32_t coefficient) {
    const uint32_t magnitude =
        coefficient < 0 ? 0u - static_cast<uint32_t>(coefficient) : static_cast<uint32_t>(coefficient);
    return (magnitude > kMagnitudeMask ? kMagnitudeMask : magnitude) | (coefficient < 0 ? kSignBit : 0u);
}

// The encoder's region of interest on the reference grid, bounds inclusive.
struct RegionOfInterest {
    int64_t left, top, right, bottom;
};

// The region from its left, top, width and height in thousandths of the image
// (XOsiz to Xsiz across, YOsiz to Ysiz down), by integer division.
RegionOfInterest regionOfInterest(uint32_t left, uint32_t top, uint32_t width, uint32_t height, uint32_t xOsiz,
                                  uint32_t yOsiz, uint32_t xSiz, uint32_t ySiz);

// Whether the coefficient at (x, y) on the grid (the tile-component's origin
// plus its place in the interleaved plane) counts as inside the region: its
// position widened by 2 * (levels - s) on each side, s being the level of its
// band (levels for LL), meets the region.
bool regionCovers(const RegionOfInterest& region, uint32_t x, uint32_t y, uint32_t levels);

}  // namespace corvane
