// Samples in and out of the codec: the decoder's finishing and packing of
// output rows, and the encoder's preparation of input rows.
#pragma once

#include <cstdint>

namespace corvane {

// The encoder's status for a sample precision it cannot read (above 32 bits).
constexpr int kSamplePrecisionRefused = -27;

// Decoder: removes the fixed-point scale 2^shift, adds the DC offset 2^(B - 1)
// of an unsigned component and clamps to the B-bit range, in place.
// Irreversible with shift > 0: v becomes floor((v + offset * 2^shift +
// 2^(shift - 1)) / 2^shift), rounding to nearest; otherwise v * 2^-shift +
// offset. With B = 32 nothing is clamped and the result keeps its low 32 bits
// (an unsigned 32-bit sample as its bit pattern); precisions above 32 are
// finished as 32. `shift` is 32 - G - B for an irreversible component, 0 for a
// reversible one.
void finishSamples(int32_t* row, uint32_t count, uint32_t precision, bool isSigned, int32_t shift,
                   bool irreversible);

// Decoder: writes the row as bytes (B <= 8: the low byte), 16-bit words
// (B <= 16: the low 16 bits) or 32-bit words (B <= 32: the whole value), in
// the machine's byte order or, with `swapBytes`, the other one. Nothing is
// written above 32 bits.
void packSamples(const int32_t* row, uint32_t count, uint32_t precision, bool swapBytes, uint8_t* out);

// Encoder: reads `count` samples of B bits from `input` (bytes, 16-bit or
// 32-bit words as for packSamples), wraps them into B bits, removes the DC
// offset of an unsigned component and, for an irreversible component, applies
// the fixed-point scale 2^shift (shift = 32 - G - B; a negative shift drops
// the low bits, as the quantizer's steps expect). Returns 0, or
// kSamplePrecisionRefused for a precision of 0 or above 32.
int prepareSamples(const void* input, int32_t* row, uint32_t count, uint32_t precision, bool isSigned,
                   bool swapBytes, int32_t shift, bool irreversible);

}  // namespace corvane
