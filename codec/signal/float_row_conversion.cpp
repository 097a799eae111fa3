#include "signal/float_row_conversion.h"

namespace corvane {

// Adding 0.5 in single precision would round 0.49999997 up to 1 and push odd
// values between 2^23 and 2^24 to the next even one; instead the fraction left
// by truncation, which is exact, decides. Floats of 2^23 and more are whole,
// so the step past truncation never leaves the 32-bit range.
void roundFloatRow(const float* row, int32_t* out, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t whole = truncateToInt32(row[i]);
        const float fraction = row[i] - static_cast<float>(whole);
        const bool inRange = fraction > -1.0f && fraction < 1.0f;
        out[i] = whole + (inRange && fraction >= 0.5f) - (inRange && fraction <= -0.5f);
    }
}

void truncateFloatRow(const float* row, int32_t* out, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) out[i] = truncateToInt32(row[i]);
}

}  // namespace corvane
