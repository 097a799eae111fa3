/*
 * Exercises the reversible and irreversible colour transforms, which work in place on three
 * parallel int32 rows of equal length. It checks exact round trips, hand-worked values, saturation
 * at the int32 limits, and that the dispatched irreversible forward transform matches the portable
 * forwardIrreversibleColourLoop word for word. randomRows builds every input from a generator with
 * a fixed seed, so each run sees the same samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "signal/colour_transform_loops.h"
#include "signal/component_transform.h"
#include "signal/sample_conversion.h"

namespace corvane {
namespace {

struct Rows {
    std::vector<int32_t> c0, c1, c2;
};

// Both bounds are inclusive, since uniform_int_distribution draws from the closed range. The three
// rows are drawn in turn for each index, so a given seed always yields the same triples.
Rows randomRows(std::mt19937* random, int32_t lowest, int32_t highest, size_t count) {
    std::uniform_int_distribution<int32_t> value(lowest, highest);
    Rows rows;
    for (size_t i = 0; i < count; ++i) {
        rows.c0.push_back(value(*random));
        rows.c1.push_back(value(*random));
        rows.c2.push_back(value(*random));
    }
    return rows;
}

TEST(ReversibleColourTransform, RoundTripsExactly) {
    std::mt19937 random(3);
    // Eight-bit samples after the level shift, and 30-bit ones to the edges.
    for (int32_t half : {128, 1 << 29}) {
        Rows rows = randomRows(&random, -half, half - 1, 4000);
        // Adds the two opposite corner triples, all minimum with maximum green and the reverse, so
        // the transform also meets the extremes of the range and not only what the random draw
        // hits.
        rows.c0.push_back(-half), rows.c1.push_back(half - 1), rows.c2.push_back(-half);
        rows.c0.push_back(half - 1), rows.c1.push_back(-half), rows.c2.push_back(half - 1);
        const Rows original = rows;
        const uint32_t count = static_cast<uint32_t>(rows.c0.size());
        forwardReversibleColourTransform(rows.c0.data(), rows.c1.data(), rows.c2.data(), count);
        // Proves the forward call changed the data, so a transform that did nothing could not pass
        // the round trip below.
        EXPECT_NE(original.c0, rows.c0);
        inverseReversibleColourTransform(rows.c0.data(), rows.c1.data(), rows.c2.data(), count);
        EXPECT_EQ(original.c0, rows.c0);
        EXPECT_EQ(original.c1, rows.c1);
        EXPECT_EQ(original.c2, rows.c2);
    }
}

TEST(ReversibleColourTransform, KnownValues) {
    struct Case {
        int32_t r, g, b, y, u, v;
    };
    // The expected values follow Y = floor((R + 2G + B) / 4), U = B - G and V = R - G. For example
    // 10, 20, 30 gives 80 / 4 = 20, 30 - 20 = 10 and 10 - 20 = -10. The -1, 0, 0 case gives Y =
    // -1, which shows floor rather than truncation toward zero.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {10, 20, 30, 20, 10, -10},
        {-128, 127, -128, -1, -255, -255},  // floor((-128 + 254 - 128) / 4) = floor(-0.5)
        {1, 0, 0, 0, 0, 1},
        {-1, 0, 0, -1, 0, -1},
    };
    for (const Case& c : cases) {
        int32_t c0 = c.r, c1 = c.g, c2 = c.b;
        forwardReversibleColourTransform(&c0, &c1, &c2, 1);
        EXPECT_EQ(c.y, c0);
        EXPECT_EQ(c.u, c1);
        EXPECT_EQ(c.v, c2);
        inverseReversibleColourTransform(&c0, &c1, &c2, 1);
        EXPECT_EQ(c.r, c0);
        EXPECT_EQ(c.g, c1);
        EXPECT_EQ(c.b, c2);
    }
}

TEST(IrreversibleColourTransform, ZeroAndGreyStayPut) {
    int32_t y = 0, u = 0, v = 0;
    inverseIrreversibleColourTransform(&y, &u, &v, 1);
    EXPECT_EQ(0, y);
    EXPECT_EQ(0, u);
    EXPECT_EQ(0, v);
    // At the scale of eight-bit samples with two guard bits, zero is mid-grey.
    for (int32_t* sample : {&y, &u, &v}) {
        // The test expects finishSamples with these arguments to map a zero sample to 128.
        finishSamples(sample, 1, 8, false, 22, true);
        EXPECT_EQ(128, *sample);
    }
    // Grey has no colour, to the five decimals of the coefficients.
    const int32_t grey = 100 << 20;
    // Here grey is 100 << 20 = 104857600, so the tolerance is about 1049.6, which is 1e-5 of the
    // value plus one for integer rounding.
    int32_t r = grey, g = grey, b = grey;
    forwardIrreversibleColourTransform(&r, &g, &b, 1);
    EXPECT_NEAR(grey, r, 1e-5 * grey + 1);
    EXPECT_NEAR(0, g, 1e-5 * grey + 1);
    EXPECT_NEAR(0, b, 1e-5 * grey + 1);
}

// The forward matrix and the inverse one are inverses to about five decimals.
TEST(IrreversibleColourTransform, RoundTripsWithinTheCoefficientsPrecision) {
    std::mt19937 random(5);
    const int32_t half = 1 << 29;  // eight-bit samples at the scale 2^22 with two guard bits
    Rows rows = randomRows(&random, -half, half - 1, 4000);
    const Rows original = rows;
    const uint32_t count = static_cast<uint32_t>(rows.c0.size());
    forwardIrreversibleColourTransform(rows.c0.data(), rows.c1.data(), rows.c2.data(), count);
    inverseIrreversibleColourTransform(rows.c0.data(), rows.c1.data(), rows.c2.data(), count);
    // With half = 2^29 the tolerance comes to about 21475, which is 4e-5 of the largest magnitude.
    const double tolerance = 4e-5 * half;
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_NEAR(original.c0[i], rows.c0[i], tolerance);
        EXPECT_NEAR(original.c1[i], rows.c1[i], tolerance);
        EXPECT_NEAR(original.c2[i], rows.c2[i], tolerance);
    }
}

TEST(IrreversibleColourTransform, FollowsTheDefinedFormulas) {
    struct Case {
        int32_t a, b, c;      // inputs
        int32_t x, y, z;      // outputs
        bool forward;
    };
    const Case cases[] = {
        // R = trunc(10.5 - 0.0002 + 14.02) etc.: truncated toward zero.
        {10, 20, 10, 24, -3, 45, false},
        {-10, 0, -10, -23, -2, -9, false},
        // Y = floor(0.587 * 20 + 0.299 * 10 + 0.114 * 30 + 0.5), U, V likewise.
        {10, 20, 30, 18, 7, -6, true},
        {0, 0, 1, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        int32_t c0 = c.a, c1 = c.b, c2 = c.c;
        if (c.forward) {
            forwardIrreversibleColourTransform(&c0, &c1, &c2, 1);
        } else {
            inverseIrreversibleColourTransform(&c0, &c1, &c2, 1);
        }
        EXPECT_EQ(c.x, c0) << c.a << ", " << c.b << ", " << c.c;
        EXPECT_EQ(c.y, c1) << c.a << ", " << c.b << ", " << c.c;
        EXPECT_EQ(c.z, c2) << c.a << ", " << c.b << ", " << c.c;
    }
}

TEST(IrreversibleColourTransform, ResultsBeyondTheRangeSaturate) {
    // Only the components pinned to the int32 limit are asserted: y and v here, and r in the
    // forward case.
    int32_t y = INT32_MAX, u = INT32_MAX, v = INT32_MAX;
    inverseIrreversibleColourTransform(&y, &u, &v, 1);
    EXPECT_EQ(INT32_MAX, y);
    EXPECT_EQ(INT32_MAX, v);
    int32_t r = INT32_MIN, g = INT32_MIN, b = INT32_MIN;
    forwardIrreversibleColourTransform(&r, &g, &b, 1);
    EXPECT_EQ(INT32_MIN, r);
}

// The transform runs the processor's fastest build of its loop; the portable
// build must give the same words, scaled 8-bit samples and extremes alike.
TEST(IrreversibleColourTransform, EveryBuildAgreesWithThePortableLoop) {
    std::mt19937 random(11);
    // The full int32 range pushes the fast build into its saturating path. The count 1003 is odd,
    // so any loop that works on a power-of-two number of lanes leaves a tail to process.
    for (const auto& range : {std::pair<int32_t, int32_t>{-128, 127}, {-(1 << 29), 1 << 29}, {INT32_MIN, INT32_MAX}}) {
        Rows fast = randomRows(&random, range.first, range.second, 1003);
        Rows portable = fast;
        forwardIrreversibleColourTransform(fast.c0.data(), fast.c1.data(), fast.c2.data(), 1003);
        forwardIrreversibleColourLoop(portable.c0.data(), portable.c1.data(), portable.c2.data(), 1003);
        EXPECT_EQ(fast.c0, portable.c0);
        EXPECT_EQ(fast.c1, portable.c1);
        EXPECT_EQ(fast.c2, portable.c2);
    }
}

}  // namespace
}  // namespace corvane
