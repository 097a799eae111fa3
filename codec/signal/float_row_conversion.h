// Float rows of the irreversible plane to 32-bit integer rows.
#pragma once

#include <cstdint>

namespace corvane {

// Truncation toward zero, saturated to the 32-bit range; NaN gives 0.
inline int32_t truncateToInt32(float value) {
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value >= -2147483648.0f) return static_cast<int32_t>(value);
    return value < 0.0f ? INT32_MIN : 0;
}

// Each value rounded half away from zero (2.5 to 3, -2.5 to -3, -0.4 to 0),
// exactly, saturated to the 32-bit range; NaN gives 0.
void roundFloatRow(const float* row, int32_t* out, uint32_t count);

// Each value truncated toward zero, saturated to the 32-bit range; NaN gives 0.
void truncateFloatRow(const float* row, int32_t* out, uint32_t count);

}  // namespace corvane
