/*
 * Tests the streaming forward wavelet, which takes a tile-component one row at a time and hands
 * finished coefficient rows to a sink callback. Each run sizes caller-owned memory with
 * forwardWaveletBytes, calls forwardWaveletStart with that memory, the shape and a sink, and then
 * calls forwardWaveletPushRow once per row. The collecting sink rebuilds the whole plane and
 * checks the strip order on the way. The 5/3 result must equal the separable reference exactly and
 * come back through inverseWavelet53. The 9/7 result must match the single-precision reference bit
 * for bit and the double one within tolerance. Other tests bound the memory, stop at the first
 * sink failure and ignore surplus or empty input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "separable_reference.h"
#include "signal/forward_wavelet.h"
#include "signal/inverse_wavelet_53.h"
#include "signal/inverse_wavelet_97.h"
#include "wavelet_test_shapes.h"

namespace corvane {
namespace {

// Collects what the sink receives into a whole plane, and checks on the way
// that every row arrives once, in order, in strips of 2^levels rows aligned on
// the component grid (the first and last cut at the tile-component's edges).
template <typename T>
struct Collected {
    Shape shape;
    std::vector<T> plane;
    uint32_t rowsReceived = 0;
    uint32_t calls = 0;
    bool inOrderInStrips = true;
};

template <typename T>
int32_t collectRows(void* context, const void* rows, uint64_t rowStride, uint32_t firstRow, uint32_t rowCount) {
    auto* collected = static_cast<Collected<T>*>(context);
    const Shape& s = collected->shape;
    // The shift is done in 64 bits and capped at 32, so shapes with 32 or 33 levels give one strip
    // of 2^32 rows instead of an undefined shift.
    const uint64_t strip = uint64_t{1} << std::min(s.levels, 32u);
    // Strips are aligned on the component grid, so the row is measured from y0 and not from the
    // top of the tile-component.
    const uint64_t start = uint64_t{s.y0} + firstRow;
    // The strip ends at the next multiple of the strip height, or at the component's last row if
    // that comes first; for example, y0 = 3 and 3 levels give strips of 8, so the first call must
    // bring rows 3..7, which is five rows.
    const uint64_t stripEnd = std::min((start / strip + 1) * strip, uint64_t{s.y0} + s.height);
    // Any break in the order records the failure and still returns 0, so the transform carries on
    // and the test reports the shape instead of stopping at the sink's return value.
    if (firstRow != collected->rowsReceived || rowCount == 0 || start + rowCount != stripEnd ||
        rowStride < s.width) {
        collected->inOrderInStrips = false;
        return 0;
    }
    const T* values = static_cast<const T*>(rows);
    for (uint32_t r = 0; r < rowCount; ++r) {
        // rowStride counts values of T, not bytes, and only the first width values of each row are
        // copied, so any padding past the width is ignored.
        std::copy(values + r * rowStride, values + r * rowStride + s.width,
                  collected->plane.begin() + uint64_t{firstRow + r} * s.width);
    }
    collected->rowsReceived += rowCount;
    ++collected->calls;
    return 0;
}

struct AlignedMemory {
    // aligned_alloc needs a size that is a multiple of the alignment, so the request is rounded up
    // to 64 bytes; a request of zero bytes gives a null pointer.
    explicit AlignedMemory(uint64_t bytes) : data(bytes ? std::aligned_alloc(64, (bytes + 63) & ~uint64_t{63}) : nullptr) {
        if (data) std::memset(data, 0xA5, bytes);  // the state must not rely on zeroed memory
    }
    ~AlignedMemory() { std::free(data); }
    void* data;
};

ForwardWaveletShape shapeOf(const Shape& s, bool reversible) {
    // The shape is given as a start and an end on the component grid, so the end is the origin
    // plus the size.
    return ForwardWaveletShape{s.x0, s.y0, s.x0 + s.width, s.y0 + s.height, s.levels, reversible};
}

// The analysis of `samples` (w x h, row-major) fed row by row; fails the test
// when the sink sees rows twice, out of order or outside their strips.
template <typename T>
std::vector<T> analyzed(const Shape& s, bool reversible, const std::vector<int32_t>& samples) {
    const ForwardWaveletShape shape = shapeOf(s, reversible);
    AlignedMemory memory(forwardWaveletBytes(&shape));
    Collected<T> collected;
    collected.shape = s;
    collected.plane.assign(samples.size(), T(0));
    ForwardWavelet wavelet;
    forwardWaveletStart(&wavelet, memory.data, &shape, ForwardWaveletSink{collectRows<T>, &collected});
    for (uint32_t r = 0; r < s.height; ++r) {
        EXPECT_EQ(0, forwardWaveletPushRow(&wavelet, samples.data() + uint64_t{r} * s.width));
    }
    EXPECT_TRUE(collected.inOrderInStrips) << describe(s);
    EXPECT_EQ(s.height, collected.rowsReceived) << describe(s);
    return collected.plane;
}

std::vector<int32_t> randomSamples(std::mt19937* random, uint64_t count, int32_t magnitude) {
    std::uniform_int_distribution<int32_t> value(-magnitude, magnitude);
    std::vector<int32_t> samples(count);
    for (int32_t& v : samples) v = value(*random);
    return samples;
}

void expectExact53(const Shape& s, std::mt19937* random, int32_t magnitude) {
    // Samples are uniform in [-magnitude, magnitude].
    const std::vector<int32_t> samples = randomSamples(random, uint64_t{s.width} * s.height, magnitude);
    const std::vector<int32_t> ours = analyzed<int32_t>(s, true, samples);
    // The reference runs in 64-bit integers, so it cannot wrap at magnitudes the 32-bit transform
    // handles.
    std::vector<int64_t> expected(samples.begin(), samples.end());
    reference::analyzePlane(&expected, s.width, s.height, s.x0, s.y0, s.levels, reference::analyze53);
    for (uint64_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(expected[i], ours[i]) << describe(s) << ", coefficient (" << i % s.width << ", " << i / s.width
                                        << ")";
    }
    std::vector<int32_t> restored = ours;
    std::vector<int32_t> scratch(inverseWavelet53ScratchWords(s.width, s.height, s.levels) + 1);
    // The coefficients go back through the synthesis with the same origin and levels, and the
    // result must equal the samples exactly.
    inverseWavelet53(restored.data(), s.width, s.height, s.x0, s.y0, s.levels, scratch.data());
    ASSERT_EQ(samples, restored) << "round trip, " << describe(s);
}

TEST(ForwardWavelet53, EqualsTheSeparableAnalysisAndSynthesizesBackForEverySmallShape) {
    std::mt19937 random(53);
    forEverySmallShape([&](const Shape& s) { expectExact53(s, &random, 1 << 20); });
}

TEST(ForwardWavelet53, EqualsTheSeparableAnalysisAndSynthesizesBackOnLargerPlanes) {
    std::mt19937 random(530);
    for (const Shape& s : kLargerShapes) expectExact53(s, &random, 1 << 24);
}

std::vector<float> singlePrecisionAnalysis(const std::vector<int32_t>& samples, const Shape& s) {
    std::vector<float> expected(samples.begin(), samples.end());
    reference::analyzePlane(&expected, s.width, s.height, s.x0, s.y0, s.levels,
                            [](std::vector<float>* x, int64_t i0) {
                                reference::analyze97(x, i0, reference::kSingleLifting);
                            });
    return expected;
}

// Each lifting step is evaluated in single precision exactly as the separable
// analysis evaluates it with the codec's constants, whatever the arrangement
// into rows, columns, strips and fused passes; and the double-precision
// analysis agrees within single-precision rounding.
void expectAnalysis97(const Shape& s, std::mt19937* random) {
    const std::vector<int32_t> samples = randomSamples(random, uint64_t{s.width} * s.height, 1 << 15);
    const std::vector<float> ours = analyzed<float>(s, false, samples);
    const std::vector<float> expected = singlePrecisionAnalysis(samples, s);
    // memcmp compares bit patterns, so even a sign of zero that differs from the reference's
    // single-precision evaluation fails the test.
    ASSERT_EQ(0, std::memcmp(expected.data(), ours.data(), expected.size() * sizeof(float))) << describe(s);
    std::vector<double> exact(samples.begin(), samples.end());
    reference::analyzePlane(&exact, s.width, s.height, s.x0, s.y0, s.levels, [](std::vector<double>* x, int64_t i0) {
        reference::analyze97(x, i0, reference::kExactLifting);
    });
    // largest starts at 1, so the tolerance never falls below 4e-6 × (levels + 1); for example, 3
    // levels and a largest coefficient of 1e5 allow 1.6.
    double largest = 1;
    for (double v : exact) largest = std::max(largest, std::fabs(v));
    const double tolerance = 4e-6 * largest * (s.levels + 1);
    for (uint64_t i = 0; i < exact.size(); ++i) {
        ASSERT_NEAR(exact[i], ours[i], tolerance) << describe(s) << ", coefficient (" << i % s.width << ", "
                                                  << i / s.width << ")";
    }
}

TEST(ForwardWavelet97, GivesTheSeparableAnalysisForEverySmallShape) {
    std::mt19937 random(97);
    forEverySmallShape([&](const Shape& s) { expectAnalysis97(s, &random); });
}

TEST(ForwardWavelet97, GivesTheSeparableAnalysisOnLargerPlanes) {
    std::mt19937 random(970);
    for (const Shape& s : kLargerShapes) expectAnalysis97(s, &random);
}

// Without quantization the synthesis gives the samples back up to the
// rounding of single precision.
void expectRoundTrip97(const Shape& s, std::mt19937* random) {
    const std::vector<int32_t> samples = randomSamples(random, uint64_t{s.width} * s.height, 1 << 15);
    std::vector<float> plane = analyzed<float>(s, false, samples);
    std::vector<float> scratch(inverseWavelet97ScratchFloats(s.width, s.height, s.levels) + 1);
    inverseWavelet97(plane.data(), s.width, s.height, s.x0, s.y0, s.levels, scratch.data());
    // The error allowed grows with depth: 5 levels allow 0.12.
    const double tolerance = 0.02 * (s.levels + 1);
    for (uint64_t i = 0; i < samples.size(); ++i) {
        ASSERT_NEAR(samples[i], plane[i], tolerance) << describe(s) << ", sample (" << i % s.width << ", "
                                                     << i / s.width << ")";
    }
}

TEST(ForwardWavelet97, SynthesizesBackWithinSinglePrecisionRoundingForEverySmallShape) {
    std::mt19937 random(971);
    forEverySmallShape([&](const Shape& s) { expectRoundTrip97(s, &random); });
}

TEST(ForwardWavelet97, SynthesizesBackWithinSinglePrecisionRoundingOnLargerPlanes) {
    std::mt19937 random(972);
    for (const Shape& s : kLargerShapes) expectRoundTrip97(s, &random);
}

TEST(ForwardWavelet, WithoutLevelsRowsPassStraightThroughOneByOne) {
    // The shape is 3 x 4 at (7, 5) with no levels, and the samples include both 32-bit extremes
    // and ±(2^24 + 1), which a float cannot hold exactly.
    const Shape s{3, 4, 7, 5, 0};
    const std::vector<int32_t> samples = {1, -2, 3, INT32_MAX, INT32_MIN, 0, 16777217, -16777217, 5, 6, 7, 8};
    EXPECT_EQ(samples, analyzed<int32_t>(s, true, samples));
    const std::vector<float> floats = analyzed<float>(s, false, samples);
    // The float path must give exactly the float conversion of each sample, rounding of ±(2^24 +
    // 1) included.
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(static_cast<float>(samples[i]), floats[i]);
}

// The single-sample rules: a lone sample at an odd position is doubled, at an
// even one copied, in either direction.
TEST(ForwardWavelet, LoneSamplesAreCopiedOrDoubledByTheParityOfTheirPosition) {
    struct Case {
        uint32_t x0, y0;
        int32_t expected;
    };
    // -7 at (0, 0) stays -7. An odd x or an odd y doubles it to -14, both odd give -28, and at (2,
    // 3) only y is odd, so the result is -14.
    const Case cases[] = {{0, 0, -7}, {1, 0, -14}, {0, 1, -14}, {1, 1, -28}, {2, 3, -14}};
    for (const Case& c : cases) {
        const Shape s{1, 1, c.x0, c.y0, 1};
        EXPECT_EQ(c.expected, analyzed<int32_t>(s, true, {-7})[0]) << describe(s);
        EXPECT_EQ(static_cast<float>(c.expected), analyzed<float>(s, false, {-7})[0]) << describe(s);
    }
}

// Tall tile-components stream through the window: the memory stays at two
// strips of rows (5/3) or four (9/7) however many rows pass, and each strip
// leaves as soon as it is finished, before its slots are needed again.
TEST(ForwardWavelet, TallComponentsStreamThroughAWindowOfStrips) {
    struct Case {
        Shape shape;
        bool reversible;
    };
    const Case cases[] = {
        {{40, 1000, 3, 5, 3}, true},   {{40, 1000, 3, 8, 3}, false}, {{17, 700, 0, 31, 5}, true},
        {{17, 700, 1, 32, 5}, false},  {{9, 300, 2, 1, 1}, true},    {{9, 300, 2, 1, 1}, false},
    };
    std::mt19937 random(2);
    for (const Case& c : cases) {
        const Shape& s = c.shape;
        const ForwardWaveletShape shape = shapeOf(s, c.reversible);
        // The window holds 2 strips for 5/3 or 4 strips for 9/7 of 2^levels rows each; pitch
        // rounds the width up to 16 values of 4 bytes.
        const uint64_t windowRows = (c.reversible ? 2u : 4u) << s.levels;
        const uint64_t pitch = (s.width + 15) & ~15u;
        // For 40 wide, 3 levels and 5/3, the window is 16 rows of pitch 48, so the bytes must lie
        // between 3072 and 28 × 48 × 4 + 4096 = 9472, whatever the height of 1000.
        EXPECT_LT(forwardWaveletBytes(&shape), (windowRows + 12) * pitch * 4 + 4096) << describe(s);
        EXPECT_GT(forwardWaveletBytes(&shape), windowRows * pitch * 4) << describe(s);
        if (c.reversible) {
            expectExact53(s, &random, 1 << 20);
        } else {
            expectAnalysis97(s, &random);
        }
    }
}

// A tile-component one sample wide, one shorter than a strip, or starting
// inside a strip: every row still reaches the sink once (checked by the
// collector), and the coefficients are those of the separable analysis.
TEST(ForwardWavelet, NarrowShortAndOffsetComponentsHandEveryRowOutOnce) {
    // The last two shapes have 32 and 33 levels, more than any of these sizes can halve into,
    // which tests the capped strip height in collectRows.
    const Shape shapes[] = {
        {1, 40, 0, 0, 3},  {1, 40, 1, 3, 3},   {1, 1, 5, 5, 5},   {12, 3, 0, 0, 3},   {12, 7, 4, 9, 3},
        {12, 5, 3, 30, 5}, {7, 31, 2, 33, 5},  {5, 2, 1, 63, 6},  {3, 9, 0, 1, 32},   {6, 6, 0, 0, 33},
    };
    std::mt19937 random(3);
    for (const Shape& s : shapes) {
        expectExact53(s, &random, 1 << 20);
        expectAnalysis97(s, &random);
    }
}

// Counts its calls and always fails with -77.
int32_t failingSink(void* context, const void*, uint64_t, uint32_t, uint32_t) {
    ++*static_cast<int*>(context);
    return -77;
}

TEST(ForwardWavelet, TheSinksFirstFailureEndsTheTransform) {
    // With no levels, the first pushed row goes straight to the sink, so the first push already
    // meets the failure.
    const ForwardWaveletShape shape{0, 0, 8, 8, 0, true};
    AlignedMemory memory(forwardWaveletBytes(&shape));
    int calls = 0;
    ForwardWavelet wavelet;
    forwardWaveletStart(&wavelet, memory.data, &shape, ForwardWaveletSink{failingSink, &calls});
    const std::vector<int32_t> row(8, 1);
    EXPECT_EQ(-77, forwardWaveletPushRow(&wavelet, row.data()));
    // The second push returns the same code without calling the sink again, as the single counted
    // call shows.
    EXPECT_EQ(-77, forwardWaveletPushRow(&wavelet, row.data()));
    EXPECT_EQ(1, calls);
}

int32_t countingSink(void* context, const void*, uint64_t, uint32_t, uint32_t rowCount) {
    *static_cast<uint32_t*>(context) += rowCount;
    return 0;
}

TEST(ForwardWavelet, RowsBeyondTheLastAndComponentsWithoutSamplesAreIgnored) {
    // The component spans x 3..6 and y 3..5, which is 3 x 2 samples with two levels.
    const ForwardWaveletShape shape{3, 3, 6, 5, 2, false};
    AlignedMemory memory(forwardWaveletBytes(&shape));
    uint32_t rows = 0;
    ForwardWavelet wavelet;
    forwardWaveletStart(&wavelet, memory.data, &shape, ForwardWaveletSink{countingSink, &rows});
    const std::vector<int32_t> row(3, 9);
    // Four rows are pushed but only two belong to the component; the surplus pushes still succeed.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(0, forwardWaveletPushRow(&wavelet, row.data()));
    EXPECT_EQ(2u, rows);

    // x0 equals x1, so the component is zero samples wide: it needs no memory and takes a null
    // memory pointer and null rows.
    const ForwardWaveletShape empty{4, 0, 4, 9, 3, true};
    EXPECT_EQ(0u, forwardWaveletBytes(&empty));
    forwardWaveletStart(&wavelet, nullptr, &empty, ForwardWaveletSink{countingSink, &rows});
    for (int r = 0; r < 9; ++r) EXPECT_EQ(0, forwardWaveletPushRow(&wavelet, nullptr));
    EXPECT_EQ(2u, rows);
}

}  // namespace
}  // namespace corvane
