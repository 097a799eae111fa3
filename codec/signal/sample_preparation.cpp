/*
 * Turns one row of raw samples of 1 to 32 bits into signed 32-bit values centred on zero.
 * readSample fetches each sample at its storage width, and prepareSamples wraps it to its
 * precision, removes the level shift for unsigned data and, on the irreversible path, scales it by
 * a power of two.
 */
#include <cstring>

#include "signal/sample_conversion.h"
#include "signal/wrapping_arithmetic.h"

namespace corvane {
namespace {

// Storage width follows precision: one byte up to 8 bits, two up to 16, four beyond. The 64-bit
// index product keeps the byte offset from overflowing. Sign extension does no harm to unsigned
// data, because the caller masks back to precision bits.
uint32_t readSample(const uint8_t* input, uint32_t i, uint32_t precision, bool swapBytes) {
    if (precision <= 8) return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(input[i])));
    if (precision <= 16) {
        uint16_t word;
        std::memcpy(&word, input + 2 * uint64_t{i}, 2);
        if (swapBytes) word = static_cast<uint16_t>((word << 8) | (word >> 8));
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(word)));
    }
    uint32_t word;
    std::memcpy(&word, input + 4 * uint64_t{i}, 4);
    if (swapBytes) word = (word << 24) | ((word & 0xFF00u) << 8) | ((word >> 8) & 0xFF00u) | (word >> 24);
    return word;
}

}  // namespace

int prepareSamples(const void* input, int32_t* row, uint32_t count, uint32_t precision, bool isSigned,
                   bool swapBytes, int32_t shift, bool irreversible) {
    // Refusing 0 here keeps the 1u << (precision - 1) below from shifting by a negative amount.
    if (precision == 0 || precision > 32) return kSamplePrecisionRefused;
    const uint8_t* bytes = static_cast<const uint8_t*>(input);
    const uint32_t mask = precision == 32 ? 0xFFFFFFFFu : (1u << precision) - 1;
    const uint32_t half = 1u << (precision - 1);
    // Signed samples are wrapped about their midpoint, unsigned ones are taken
    // as they are and then moved down by it, so both end up centred on 0.
    const uint32_t signedOffset = isSigned ? half : 0;
    const uint32_t levelShift = isSigned ? 0 : half;
    const bool scaled = irreversible && shift != 0;
    // Shifts are clamped to 31 so that shifting a 32-bit value stays defined.
    const uint32_t leftShift = shift > 0 ? static_cast<uint32_t>(shift > 31 ? 31 : shift) : 0;
    const uint32_t rightShift = shift < 0 ? static_cast<uint32_t>(shift < -31 ? 31 : -shift) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Example, 12-bit signed 0xFFF: adding 0x800 and masking gives 0x7FF, and subtracting
        // 0x800 gives -1. Example, 8-bit unsigned 200: it is read as -56, masked back to 200, and
        // the level shift of 128 then leaves 72.
        const uint32_t wrapped = ((readSample(bytes, i, precision, swapBytes) + signedOffset) & mask) - signedOffset;
        const uint32_t centred = wrapped - levelShift;
        int32_t v = static_cast<int32_t>(centred);
        // The left shift runs on the unsigned value so that it wraps instead of overflowing.
        // floorShift rounds toward minus infinity.
        if (scaled) v = leftShift ? static_cast<int32_t>(centred << leftShift) : floorShift(v, rightShift);
        row[i] = v;
    }
    return 0;
}

}  // namespace corvane
