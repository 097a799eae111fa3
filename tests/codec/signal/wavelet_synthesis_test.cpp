/*
 * Tests the 9/7 and 5/3 synthesis against separable reference synthesis on every small shape and
 * on larger planes. The 9/7 output must lie within single-precision rounding of the double
 * reference. It must also equal, bit for bit, the reference evaluated in single precision with the
 * codec's lifting constants. The 5/3 output must equal the 64-bit reference exactly and must undo
 * a wrapping analysis of arbitrary words. Further tests fix the lone-sample rules and confirm that
 * zero levels, or a plane with no width or height, leave the data unchanged with no scratch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "separable_reference.h"
#include "wavelet_test_shapes.h"
#include "signal/inverse_wavelet_53.h"
#include "signal/inverse_wavelet_97.h"

namespace corvane {
namespace {

std::vector<double> randomCoefficients(std::mt19937* random, uint64_t count, double magnitude) {
    std::uniform_real_distribution<double> value(-magnitude, magnitude);
    std::vector<double> plane(count);
    // Coefficients are multiples of 1/64 below 1000 in size, so each needs at most 16 significant
    // bits and converts to float exactly; the float and double inputs are then the same numbers.
    for (double& v : plane) v = std::round(value(*random) * 64) / 64;
    return plane;
}

std::vector<float> synthesized97(const std::vector<float>& coefficients, const Shape& s) {
    std::vector<float> plane = coefficients;
    // The scratch is filled with NaN and one float longer than asked for, so any scratch value
    // read before it is written spreads NaN into the output and fails the comparison.
    std::vector<float> scratch(inverseWavelet97ScratchFloats(s.width, s.height, s.levels) + 1, NAN);
    inverseWavelet97(plane.data(), s.width, s.height, s.x0, s.y0, s.levels, scratch.data());
    return plane;
}

// The float synthesis against the separable one in double precision, within
// single-precision rounding of the largest value.
void expectNear97(const Shape& s, std::mt19937* random) {
    const std::vector<double> coefficients = randomCoefficients(random, uint64_t{s.width} * s.height, 1000);
    const std::vector<float> ours = synthesized97(std::vector<float>(coefficients.begin(), coefficients.end()), s);
    std::vector<double> expected = coefficients;
    reference::synthesizePlane(&expected, s.width, s.height, s.x0, s.y0, s.levels,
                               [](std::vector<double>* y, int64_t i0) {
                                   reference::synthesize97(y, i0, reference::kExactLifting);
                               });
    double largest = 1;
    for (double v : expected) largest = std::max(largest, std::fabs(v));
    // largest starts at 1, so even an all-small plane has a tolerance of at least 4e-6 × (levels +
    // 1).
    const double tolerance = 4e-6 * largest * (s.levels + 1);
    for (uint64_t i = 0; i < expected.size(); ++i) {
        ASSERT_NEAR(expected[i], ours[i], tolerance)
            << describe(s) << ", sample (" << i % s.width << ", " << i / s.width << ")";
    }
}

TEST(InverseWavelet97, MatchesTheSeparableSynthesisForEverySmallShape) {
    std::mt19937 random(97);
    forEverySmallShape([&](const Shape& s) { expectNear97(s, &random); });
}

TEST(InverseWavelet97, MatchesTheSeparableSynthesisOnLargerPlanes) {
    std::mt19937 random(970);
    for (const Shape& s : kLargerShapes) expectNear97(s, &random);
}

// Each lifting step is evaluated in single precision exactly as the separable
// synthesis evaluates it with the codec's constants, whatever the arrangement
// into streaming kernels.
TEST(InverseWavelet97, GivesTheSameSinglePrecisionResultsAsTheSeparableSynthesis) {
    std::mt19937 random(971);
    auto check = [&](const Shape& s) {
        const std::vector<double> coefficients = randomCoefficients(&random, uint64_t{s.width} * s.height, 1000);
        std::vector<float> expected(coefficients.begin(), coefficients.end());
        const std::vector<float> ours = synthesized97(expected, s);
        reference::synthesizePlane(&expected, s.width, s.height, s.x0, s.y0, s.levels,
                                   [](std::vector<float>* y, int64_t i0) {
                                       reference::synthesize97(y, i0, reference::kSingleLifting);
                                   });
        // memcmp compares bits, so this demands the same operations in the same order as the
        // reference, not just close values.
        ASSERT_EQ(0, std::memcmp(expected.data(), ours.data(), expected.size() * sizeof(float))) << describe(s);
    };
    forEverySmallShape(check);
    for (const Shape& s : kLargerShapes) check(s);
}

TEST(InverseWavelet97, LoneSamplesAreCopiedOrHalvedByTheParityOfTheirPosition) {
    struct Case {
        uint32_t x0, y0;
        float expected;
    };
    // 8 stays 8 at (0, 0). Each odd coordinate halves it, giving 4 for one odd coordinate and 2
    // for two; (2, 3) has only y odd.
    const Case cases[] = {{0, 0, 8.0f}, {1, 0, 4.0f}, {0, 1, 4.0f}, {1, 1, 2.0f}, {2, 3, 4.0f}};
    for (const Case& c : cases) {
        float sample = 8.0f;
        std::vector<float> scratch(inverseWavelet97ScratchFloats(1, 1, 1));
        inverseWavelet97(&sample, 1, 1, c.x0, c.y0, 1, scratch.data());
        EXPECT_EQ(c.expected, sample) << "at (" << c.x0 << ", " << c.y0 << ")";
    }
}

TEST(InverseWavelet97, NoLevelsOrAnEmptyPlaneLeaveEverythingAsItIs) {
    std::vector<float> plane = {1.5f, -2.25f, 3.0f, 7.0f};
    const std::vector<float> before = plane;
    // With no levels, or with zero width, no scratch is needed and a null scratch pointer is
    // accepted.
    EXPECT_EQ(0u, inverseWavelet97ScratchFloats(2, 2, 0));
    inverseWavelet97(plane.data(), 2, 2, 1, 1, 0, nullptr);
    EXPECT_EQ(before, plane);
    EXPECT_EQ(0u, inverseWavelet97ScratchFloats(0, 5, 3));
    inverseWavelet97(plane.data(), 0, 5, 1, 1, 3, nullptr);
    inverseWavelet97(plane.data(), 4, 0, 1, 1, 3, nullptr);
    EXPECT_EQ(before, plane);
}

std::vector<int32_t> synthesized53(const std::vector<int32_t>& coefficients, const Shape& s) {
    std::vector<int32_t> plane = coefficients;
    // The scratch is filled with -1, not zeros, one word longer than asked for.
    std::vector<int32_t> scratch(inverseWavelet53ScratchWords(s.width, s.height, s.levels) + 1, -1);
    inverseWavelet53(plane.data(), s.width, s.height, s.x0, s.y0, s.levels, scratch.data());
    return plane;
}

void expectExact53(const Shape& s, std::mt19937* random, int32_t magnitude) {
    std::uniform_int_distribution<int32_t> value(-magnitude, magnitude);
    std::vector<int32_t> coefficients(uint64_t{s.width} * s.height);
    for (int32_t& v : coefficients) v = value(*random);
    const std::vector<int32_t> ours = synthesized53(coefficients, s);
    std::vector<int64_t> expected(coefficients.begin(), coefficients.end());
    reference::synthesizePlane(&expected, s.width, s.height, s.x0, s.y0, s.levels, reference::synthesize53);
    for (uint64_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(expected[i], ours[i]) << describe(s) << ", sample (" << i % s.width << ", " << i / s.width << ")";
    }
}

TEST(InverseWavelet53, EqualsTheSeparableSynthesisForEverySmallShape) {
    std::mt19937 random(53);
    forEverySmallShape([&](const Shape& s) { expectExact53(s, &random, 1 << 20); });
}

TEST(InverseWavelet53, EqualsTheSeparableSynthesisOnLargerPlanes) {
    std::mt19937 random(530);
    for (const Shape& s : kLargerShapes) expectExact53(s, &random, 1 << 24);
}

TEST(InverseWavelet53, LoneSamplesAreCopiedOrShiftedByTheParityOfTheirPosition) {
    struct Case {
        uint32_t x0, y0;
        int32_t sample, expected;
    };
    // Each odd coordinate halves the sample rounding toward minus infinity: -7 gives -4, 7 gives
    // 3, and at (1, 1) -7 gives -4 then -2 while 7 gives 3 then 1.
    const Case cases[] = {{0, 0, -7, -7}, {1, 0, -7, -4}, {0, 1, 7, 3}, {1, 1, -7, -2}, {1, 1, 7, 1}};
    for (const Case& c : cases) {
        int32_t sample = c.sample;
        std::vector<int32_t> scratch(inverseWavelet53ScratchWords(1, 1, 1));
        inverseWavelet53(&sample, 1, 1, c.x0, c.y0, 1, scratch.data());
        EXPECT_EQ(c.expected, sample) << c.sample << " at (" << c.x0 << ", " << c.y0 << ")";
    }
}

// Out-of-range data is computed modulo 2^32 throughout, and the lifting steps
// are exact inverses of the analysis's there too: arbitrary words come back.
TEST(InverseWavelet53, UndoesTheAnalysisModulo2To32ForArbitraryWords) {
    std::mt19937 random(5353);
    const Shape shapes[] = {{64, 48, 0, 0, 3}, {37, 29, 3, 5, 2}, {20, 24, 1, 2, 2}};
    for (const Shape& s : shapes) {
        std::vector<int32_t> samples(uint64_t{s.width} * s.height);
        for (int32_t& v : samples) v = static_cast<int32_t>(random());
        // The first two samples are forced to the 32-bit extremes, so the wrapping cases are
        // always present.
        samples[0] = INT32_MIN;
        samples[1] = INT32_MAX;
        std::vector<int32_t> coefficients = samples;
        reference::analyzePlane53Wrapping(&coefficients, s.width, s.height, s.x0, s.y0, s.levels);
        // Requiring the analysis to change the plane keeps the round trip from passing through an
        // identity.
        ASSERT_NE(samples, coefficients);
        EXPECT_EQ(samples, synthesized53(coefficients, s)) << describe(s);
    }
}

TEST(InverseWavelet53, NoLevelsLeaveThePlaneAsItIs) {
    std::vector<int32_t> plane = {1, -2, 3, INT32_MIN};
    const std::vector<int32_t> before = plane;
    EXPECT_EQ(0u, inverseWavelet53ScratchWords(2, 2, 0));
    inverseWavelet53(plane.data(), 2, 2, 1, 1, 0, nullptr);
    EXPECT_EQ(before, plane);
}

}  // namespace
}  // namespace corvane
