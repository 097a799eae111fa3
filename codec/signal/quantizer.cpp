/*
 * Both functions turn a coefficient into the sign-magnitude word tier-1 codes, capped at
 * kMagnitudeMask, with kSignBit set for negatives.
 */
#include "entropy/code_block_layout.h"
#include "signal/quantization.h"

namespace corvane {

uint32_t quantizeCoefficient(float coefficient, float stepScale) {
    // For example, -7.9 with step 2 gives a magnitude of 3.95, which truncates to 3, so the word
    // is 3 | kSignBit.
    const float magnitude = (coefficient < 0.0f ? -coefficient : coefficient) / stepScale;
    // Also catches NaN, from a NaN coefficient or a zero step over zero.
    const uint32_t index = magnitude >= 2147483647.0f ? kMagnitudeMask
                           : magnitude >= 1.0f       ? static_cast<uint32_t>(magnitude)
                                                     : 0u;
    return index | (coefficient < 0.0f ? kSignBit : 0u);
}

uint32_t quantizeReversibleCoefficient(int32_t coefficient) {
    // Negating in unsigned arithmetic cannot overflow, so INT32_MIN gives 2^31, which the cap then
    // lowers to kMagnitudeMask.
    const uint32_t magnitude =
        coefficient < 0 ? 0u - static_cast<uint32_t>(coefficient) : static_cast<uint32_t>(coefficient);
    return (magnitude > kMagnitudeMask ? kMagnitudeMask : magnitude) | (coefficient < 0 ? kSignBit : 0u);
}

}  // namespace corvane
