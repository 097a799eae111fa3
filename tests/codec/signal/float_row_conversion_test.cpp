/*
 * Checks roundFloatRow, which rounds half away from zero, and truncateFloatRow, which truncates
 * toward zero, against one shared case table: out-of-range values and infinities saturate to the
 * int32 limits, NaN gives 0, and exactly `count` outputs are written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "signal/float_row_conversion.h"

namespace corvane {
namespace {

struct Case {
    float value;
    int32_t rounded, truncated;
};

// 8388609 is 2^23 + 1 and 16777215 is 2^24 - 1, odd values that floats still hold exactly.
// 2147483520 is 2^31 - 128, the largest float below 2^31, and 2147483648 is one beyond INT32_MAX,
// so it saturates.
const Case kCases[] = {
    {2.5f, 3, 2},
    {-2.5f, -3, -2},
    {-0.4f, 0, 0},
    {0.4f, 0, 0},
    {0.49999997f, 0, 0},         // 0.5 added in single precision would give 1
    {-0.49999997f, 0, 0},
    {1.5f, 2, 1},
    {-1.7f, -2, -1},
    {8388609.0f, 8388609, 8388609},  // an odd value above 2^23 stays
    {-8388609.0f, -8388609, -8388609},
    {16777215.0f, 16777215, 16777215},
    {2147483520.0f, 2147483520, 2147483520},
    {2147483648.0f, INT32_MAX, INT32_MAX},
    {-2147483648.0f, INT32_MIN, INT32_MIN},
    {3e9f, INT32_MAX, INT32_MAX},
    {-3e9f, INT32_MIN, INT32_MIN},
    {INFINITY, INT32_MAX, INT32_MAX},
    {-INFINITY, INT32_MIN, INT32_MIN},
    {NAN, 0, 0},
    {-0.0f, 0, 0},
};

TEST(FloatRowConversion, RoundsHalfAwayFromZeroAndSaturates) {
    std::vector<float> row;
    for (const Case& c : kCases) row.push_back(c.value);
    // The extra trailing slot is preset to 99, so the check after the call catches any write past
    // the row.
    std::vector<int32_t> out(row.size() + 1, 99);
    roundFloatRow(row.data(), out.data(), static_cast<uint32_t>(row.size()));
    for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(kCases[i].rounded, out[i]) << kCases[i].value;
    EXPECT_EQ(99, out.back());
}

TEST(FloatRowConversion, TruncatesTowardZeroAndSaturates) {
    std::vector<float> row;
    for (const Case& c : kCases) row.push_back(c.value);
    std::vector<int32_t> out(row.size() + 1, 99);
    truncateFloatRow(row.data(), out.data(), static_cast<uint32_t>(row.size()));
    for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(kCases[i].truncated, out[i]) << kCases[i].value;
    EXPECT_EQ(99, out.back());
}

}  // namespace
}  // namespace corvane
