/*
 * Tests the quantization stage. Decoders turn band exponents, mantissas and guard bits into
 * per-part step scales and bit-plane counts. Coded sign-magnitude words are dequantized into
 * strided planes, and coefficients are quantized back into words. Encoders derive the steps,
 * distortion weights and band norms, and decide whether a position falls in a region of interest.
 * Partition owns the vectors that the TileComponent, its resolutions and its precincts point into.
 * bandOf and expectedStep hold the tests' own model of band numbering and step scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "signal/quantization.h"

namespace corvane {
namespace {

// A tile-component's partition held in vectors: every resolution with
// `precincts` precincts, each with a part of every band of its resolution.
struct Partition {
    // The component, resolutions and precincts hold raw pointers into this struct's own vectors,
    // so a Partition must not be copied or moved once it is built.
    TileComponent component{};
    std::vector<Resolution> resolutions;
    std::vector<std::vector<Precinct>> precincts;
    std::vector<std::vector<std::vector<PrecinctBand>>> parts;

    // Resolution 0 has the single LL band and every higher one has three. Each pointer is taken
    // only after its vector reaches its final size and is never resized again, which keeps the
    // pointers valid.
    Partition(uint32_t levels, uint32_t precinctsPerResolution) {
        component.levels = static_cast<uint8_t>(levels);
        resolutions.resize(levels + 1);
        precincts.resize(levels + 1);
        parts.resize(levels + 1);
        for (uint32_t r = 0; r <= levels; ++r) {
            Resolution& resolution = resolutions[r];
            resolution.bandCount = r == 0 ? 1 : 3;
            resolution.precinctsAcross = precinctsPerResolution;
            resolution.precinctsDown = 1;
            precincts[r].resize(precinctsPerResolution);
            parts[r].resize(precinctsPerResolution);
            for (uint32_t p = 0; p < precinctsPerResolution; ++p) {
                parts[r][p].resize(resolution.bandCount);
                precincts[r][p].bands = parts[r][p].data();
            }
            resolution.precincts = precincts[r].data();
        }
        component.resolutions = resolutions.data();
    }

    // Every part of band k of resolution r.
    std::vector<const PrecinctBand*> band(uint32_t r, uint32_t k) const {
        std::vector<const PrecinctBand*> found;
        for (const auto& precinct : parts[r]) found.push_back(&precinct[k]);
        return found;
    }
};

// Numbers bands LL first, then three per resolution. For example r = 2, k = 1 gives 1 + 3 + 1 = 5.
uint32_t bandOf(uint32_t r, uint32_t k) {
    return r == 0 ? 0 : 1 + 3 * (r - 1) + k;
}

// The gain is 1 for LL, 2 for bands 0 and 1, and 4 for band 2. For example G = 2, exponent 30,
// mantissa 1024 in LL gives 1.5 * 2^0 = 1.5.
float expectedStep(uint32_t exponent, uint32_t mantissa, uint32_t guardBits, uint32_t r, uint32_t k) {
    const double gain = r == 0 ? 1 : (k == 2 ? 4 : 2);
    return static_cast<float>((1 + mantissa / 2048.0) * std::pow(2.0, 32.0 - guardBits - exponent) * gain);
}

TEST(DecoderSteps, DerivedStyleDerivesEveryBandFromTheFirstAndWritesItBack) {
    Partition partition(3, 2);
    TileComponent& component = partition.component;
    component.quantizationStyle = kQuantizationScalarDerived;
    component.guardBits = 2;
    component.exponents[0] = 10;
    component.mantissas[0] = 5;
    setUpDecoderSteps(&component);
    for (uint32_t r = 0; r <= 3; ++r) {
        for (uint32_t k = 0; k < (r == 0 ? 1u : 3u); ++k) {
            const uint32_t b = bandOf(r, k);
            // In derived style each resolution r above 0 takes the LL exponent minus r minus one.
            // With 10 that gives 10, 9 and 8 for resolutions 1 to 3.
            const uint32_t exponent = r == 0 ? 10 : 10 - r + 1;
            EXPECT_EQ(exponent, component.exponents[b]) << "band " << b;
            EXPECT_EQ(5u, component.mantissas[b]) << "band " << b;
            for (const PrecinctBand* part : partition.band(r, k)) {
                // The bit-plane count is G + exponent - 1, for example 2 + 10 - 1 = 11 for LL.
                EXPECT_EQ(2 + exponent - 1, part->bitPlanes) << "band " << b;
                EXPECT_EQ(expectedStep(exponent, 5, 2, r, k), part->stepScale) << "band " << b;
            }
        }
    }
}

TEST(DecoderSteps, ExpoundedStyleTakesEachBandsOwnExponentAndMantissa) {
    Partition partition(2, 3);
    TileComponent& component = partition.component;
    component.quantizationStyle = kQuantizationScalarExpounded;
    component.guardBits = 1;
    const uint32_t exponents[] = {13, 12, 12, 11, 10, 10, 9};
    const uint32_t mantissas[] = {2047, 0, 100, 1024, 7, 8, 9};
    // Two levels give 1 + 3 * 2 = 7 bands, each with its own exponent and mantissa.
    for (uint32_t b = 0; b < 7; ++b) {
        component.exponents[b] = exponents[b];
        component.mantissas[b] = mantissas[b];
    }
    setUpDecoderSteps(&component);
    for (uint32_t r = 0; r <= 2; ++r) {
        for (uint32_t k = 0; k < (r == 0 ? 1u : 3u); ++k) {
            const uint32_t b = bandOf(r, k);
            EXPECT_EQ(exponents[b], component.exponents[b]);
            for (const PrecinctBand* part : partition.band(r, k)) {
                // With one guard bit, G + exponent - 1 reduces to the exponent itself.
                EXPECT_EQ(exponents[b], part->bitPlanes) << "band " << b;
                EXPECT_EQ(expectedStep(exponents[b], mantissas[b], 1, r, k), part->stepScale) << "band " << b;
            }
        }
    }
}

TEST(DecoderSteps, NoQuantizationHasUnitStepsAndPlanesFromTheExponents) {
    Partition partition(1, 1);
    TileComponent& component = partition.component;
    component.quantizationStyle = kQuantizationNone;
    component.guardBits = 2;
    const uint32_t exponents[] = {8, 9, 9, 10};
    for (uint32_t b = 0; b < 4; ++b) component.exponents[b] = exponents[b];
    setUpDecoderSteps(&component);
    for (uint32_t r = 0; r <= 1; ++r) {
        for (uint32_t k = 0; k < (r == 0 ? 1u : 3u); ++k) {
            const PrecinctBand* part = partition.band(r, k)[0];
            EXPECT_EQ(1.0f, part->stepScale);
            // For example LL with exponent 8 and two guard bits gets 9 planes, while the step
            // stays 1.
            EXPECT_EQ(2 + exponents[bandOf(r, k)] - 1, part->bitPlanes);
        }
    }
}

TEST(DecoderSteps, StepsAtAndBeyondTheFullScale) {
    struct Case {
        uint32_t guardBits, exponent, mantissa;
        float step;
    };
    // With G + exponent = 32 the power of two is 2^0. With 38 it is 2^-6, so 4095 / 2048 / 64.
    // With G and exponent both zero it is 2^32.
    const Case cases[] = {
        {2, 30, 1024, 1.5f},         // G + exponent = 32: 1 + mantissa / 2048 exactly
        {7, 25, 0, 1.0f},
        {2, 31, 1024, 0.75f},        // one beyond: halved
        {7, 31, 2047, 4095.0f / 2048 / 64},
        {0, 0, 0, 4294967296.0f},
    };
    for (const Case& c : cases) {
        Partition partition(0, 1);
        partition.component.quantizationStyle = kQuantizationScalarExpounded;
        partition.component.guardBits = static_cast<uint8_t>(c.guardBits);
        partition.component.exponents[0] = c.exponent;
        partition.component.mantissas[0] = c.mantissa;
        setUpDecoderSteps(&partition.component);
        EXPECT_EQ(c.step, partition.band(0, 0)[0]->stepScale) << c.guardBits << " + " << c.exponent;
    }
}

TEST(DecoderSteps, DerivedExponentsAndPlaneCountsStopAtZero) {
    Partition partition(5, 1);
    TileComponent& component = partition.component;
    component.quantizationStyle = kQuantizationScalarDerived;
    component.guardBits = 0;
    component.exponents[0] = 2;
    // With LL exponent 2 and no guard bits, resolution r takes 2 - r + 1. That gives 2 at r = 1
    // and 0 at r = 3, and it would go negative at r = 5, so it stops at 0. The plane count 0 + 0 -
    // 1 stops at 0 as well.
    setUpDecoderSteps(&component);
    EXPECT_EQ(1u, partition.band(0, 0)[0]->bitPlanes);
    EXPECT_EQ(2u, component.exponents[bandOf(1, 0)]);
    EXPECT_EQ(0u, component.exponents[bandOf(3, 2)]);
    EXPECT_EQ(0u, component.exponents[bandOf(5, 1)]);
    EXPECT_EQ(0u, partition.band(5, 1)[0]->bitPlanes);
    EXPECT_EQ(expectedStep(0, 0, 0, 5, 1), partition.band(5, 1)[0]->stepScale);
}

// A block of w x h samples with a border of junk, column by column.
std::vector<uint32_t> borderedBlock(uint32_t w, uint32_t h, const std::vector<uint32_t>& rowMajor) {
    // Word (x, y) sits at (x + 1) * (h + 2) + y + 1, so columns are h + 2 words apart. For w = 3,
    // h = 2 the first sample is at index 5. The border fill is a value that no test expects to see
    // in any output.
    std::vector<uint32_t> block((w + 2) * (h + 2), 0xDEADBEEFu);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) block[(x + 1) * (h + 2) + y + 1] = rowMajor[y * w + x];
    }
    return block;
}

constexpr uint32_t kNegative = 0x80000000u;

TEST(Dequantization, ReversibleWordsBecomeSignedMagnitudesAtTheirBandPositions) {
    const std::vector<uint32_t> words = {5, kNegative | 5, 0, kNegative, 0x7FFFFFFFu, kNegative | 0x7FFFFFFFu};
    const std::vector<uint32_t> block = borderedBlock(3, 2, words);
    // A band at level 1 of a plane 8 wide: neighbours 2 apart across, 2 rows down.
    std::vector<int32_t> plane(8 * 6, 99);
    // The band starts at index 9, with a stride of 2 across and 16 down, so sample (x, y) lands at
    // 9 + 2x + 16y. Negative zero comes out as plain 0.
    dequantizeBlockReversible(block.data(), 3, 2, plane.data() + 8 + 1, 2, 16);
    const int32_t expected[] = {5, -5, 0, 0, INT32_MAX, -INT32_MAX};
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(expected[y * 3 + x], plane[8 + 1 + 2 * x + 16 * y]);
    }
    // Exactly six cells differ from 99, so nothing was written outside the band positions.
    int changed = 0;
    for (int32_t v : plane) changed += v != 99;
    EXPECT_EQ(6, changed);
}

TEST(Dequantization, IrreversibleWordsAreScaledByHalfTheStep) {
    const std::vector<uint32_t> words = {3, kNegative | 3, 0, kNegative, 0x7FFFFFFFu, 1};
    const std::vector<uint32_t> block = borderedBlock(2, 3, words);
    std::vector<float> plane(2 * 3, NAN);
    // Values are scaled by half the step, here 4, so magnitude 3 gives 12. The magnitude 2^31 - 1
    // becomes 2^31 in single precision, which yields 2^33. A sign with a zero magnitude stays
    // -0.0.
    dequantizeBlockIrreversible(block.data(), 2, 3, 8.0f, plane.data(), 1, 2);
    const float expected[] = {12.0f, -12.0f, 0.0f, -0.0f, 2147483648.0f * 4.0f, 4.0f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], plane[i]) << i;
    EXPECT_TRUE(std::signbit(plane[3]));
}

TEST(Dequantization, WithoutLevelsProductsAreTruncatedTowardZeroAndSaturated) {
    const std::vector<uint32_t> words = {3, kNegative | 3, 5, kNegative | 5, 0x7FFFFFFFu, kNegative | 0x7FFFFFFFu};
    const std::vector<uint32_t> block = borderedBlock(6, 1, words);
    std::vector<int32_t> plane(6, 99);
    // The stride of 1 across and 6 down puts the single row at indices 0 to 5.
    dequantizeBlockTruncated(block.data(), 6, 1, 0.75f, plane.data(), 1, 6);
    // 3 * 0.375 = 1.125, 5 * 0.375 = 1.875: truncated, not rounded.
    const int32_t expected[] = {1, -1, 1, -1, 805306368, -805306368};
    // 805306368 is 2^31 * 0.375, so the top magnitude 2^31 - 1 counts as 2^31 here, as in single
    // precision.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], plane[i]) << i;
    // A step of 64 scales by 32, which takes 2^31 far beyond the int32 range, so both signs
    // saturate.
    dequantizeBlockTruncated(block.data(), 6, 1, 64.0f, plane.data(), 1, 6);
    EXPECT_EQ(INT32_MAX, plane[4]);
    EXPECT_EQ(INT32_MIN, plane[5]);
}

TEST(Quantization, ReversibleCoefficientsComeBackUnchanged) {
    const int32_t coefficients[] = {0, 1, -1, 12345, -12345, INT32_MAX, -INT32_MAX};
    for (int32_t c : coefficients) {
        const uint32_t word = quantizeReversibleCoefficient(c);
        // The magnitude is negated in 64 bits, so the expected value is formed without any int32
        // overflow.
        EXPECT_EQ(static_cast<uint32_t>(c < 0 ? -static_cast<int64_t>(c) : c), word & 0x7FFFFFFFu) << c;
        EXPECT_EQ(c < 0, (word >> 31) == 1) << c;
        const std::vector<uint32_t> block = borderedBlock(1, 1, {word});
        int32_t back = 99;
        dequantizeBlockReversible(block.data(), 1, 1, &back, 1, 1);
        EXPECT_EQ(c, back);
    }
    // INT32_MIN has no 31-bit magnitude, so it maps to the sign bit with the largest magnitude.
    EXPECT_EQ(0xFFFFFFFFu, quantizeReversibleCoefficient(INT32_MIN));
}

TEST(Quantization, IndicesTruncateAndKeepTheSignOfNegativeCoefficientsOnly) {
    struct Case {
        float coefficient, step;
        uint32_t word;
    };
    // The index is |c| / step truncated: 7.9 / 2 = 3.95 gives 3, and 1.99 / 2 gives 0. A zero
    // index keeps no sign, not even for -0.0. NaN gives 0, while huge quotients and a zero step
    // saturate to the 31-bit maximum.
    const Case cases[] = {
        {7.9f, 2.0f, 3},
        {-7.9f, 2.0f, kNegative | 3},
        {1.99f, 2.0f, 0},
        {-0.0f, 1.0f, 0},
        {NAN, 1.0f, 0},
        {3e30f, 1.0f, 0x7FFFFFFFu},
        {-3e30f, 1.0f, 0xFFFFFFFFu},
        {5.0f, 0.0f, 0x7FFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.word, quantizeCoefficient(c.coefficient, c.step)) << c.coefficient << " / " << c.step;
    }
}

// Decoded magnitudes carry one more low bit, set for significant coefficients:
// the reconstruction is the middle of the quantization interval.
TEST(Quantization, IrreversibleRoundTripsLandWithinHalfAStep) {
    std::mt19937 random(24);
    std::uniform_real_distribution<float> value(-1e6f, 1e6f);
    const float step = 37.5f;
    for (int i = 0; i < 2000; ++i) {
        const float c = value(random);
        const uint32_t word = quantizeCoefficient(c, step);
        const uint32_t index = word & 0x7FFFFFFFu;
        // The magnitude 2i + 1 scaled by half the step gives (i + 0.5) * step, the middle of [i *
        // step, (i + 1) * step). For example i = 2 with step 37.5 gives 93.75, which lies within
        // 75 to 112.5.
        const uint32_t decoded = (word & kNegative) | (index ? 2 * index + 1 : 0);
        const std::vector<uint32_t> block = borderedBlock(1, 1, {decoded});
        float back = NAN;
        dequantizeBlockIrreversible(block.data(), 1, 1, step, &back, 1, 1);
        if (index == 0) {
            EXPECT_EQ(0.0f, back);
            EXPECT_LT(std::fabs(c), step);
        } else {
            // The factor 1 + 1e-6 allows for single-precision rounding at magnitudes up to 1e6.
            EXPECT_LE(std::fabs(back - c), step / 2 * (1 + 1e-6f)) << c;
        }
    }
}

TEST(EncoderSteps, SplitsValuesIntoExponentAndElevenBitMantissa) {
    struct Case {
        float value;
        int32_t exponent;
        uint32_t mantissa;
    };
    // The value is (1 + mantissa / 2048) * 2^-exponent. For example 0.75 gives 1.5 * 2^-1, and 3.0
    // gives 1.5 * 2^1. For 1 + 1/4096 the mantissa is 0.5, which rounds to 1. Zero, negative and
    // infinite values all give 0, 0.
    const Case cases[] = {
        {kEncoderBaseStep, 8, 0},  // the mantissa rounds up to 2048 and wraps
        {1.99999f, -1, 0},         // likewise: the value is 2^1
        {1.0f, 0, 0},
        {0.75f, 1, 1024},
        {3.0f, -1, 1024},
        {1.0f + 1.0f / 4096, 0, 1},
        {0.0f, 0, 0},
        {-2.0f, 0, 0},
        {INFINITY, 0, 0},
    };
    for (const Case& c : cases) {
        const StepSplit split = splitStep(c.value);
        EXPECT_EQ(c.exponent, split.exponent) << c.value;
        EXPECT_EQ(c.mantissa, split.mantissa) << c.value;
    }
    uint32_t bits;
    std::memcpy(&bits, &kEncoderBaseStep, 4);
    // The bit pattern fixes the base step exactly, so the expected exponents in the tests below
    // stay valid.
    EXPECT_EQ(0x3B7FFF29u, bits);
}

// Fills every part's norm and gain as the encoder's records would hold them.
void setWeights(Partition* partition, uint32_t levels) {
    for (uint32_t r = 0; r <= levels; ++r) {
        for (auto& precinct : partition->parts[r]) {
            for (uint32_t k = 0; k < precinct.size(); ++k) {
                // The norm grows with r and k, so every band gets a distinct weight. The gain
                // mirrors the one in expectedStep.
                precinct[k].normWeight = 1.5f + r + 0.25f * k;
                precinct[k].gainStep = r == 0 ? 1.0f : (k == 2 ? 4.0f : 2.0f);
            }
        }
    }
}

TEST(EncoderSteps, DerivedStyleFromTheBaseStep) {
    const uint32_t levels = 5;
    Partition partition(levels, 2);
    TileComponent& component = partition.component;
    component.quantizationStyle = kQuantizationScalarDerived;
    component.guardBits = 2;
    setWeights(&partition, levels);
    encoderDeriveSteps(&component, 8, kEncoderBaseStep);
    for (uint32_t r = 0; r <= levels; ++r) {
        for (uint32_t k = 0; k < (r == 0 ? 1u : 3u); ++k) {
            const uint32_t b = bandOf(r, k);
            // Derived from the base step, LL gets levels + 8 = 13 and resolution r gets 13 - r +
            // 1, down to 9 at r = 5.
            const uint32_t exponent = r == 0 ? levels + 8 : levels - r + 9;
            EXPECT_EQ(exponent, component.exponents[b]) << "band " << b;
            EXPECT_EQ(0u, component.mantissas[b]) << "band " << b;
            for (const PrecinctBand* part : partition.band(r, k)) {
                EXPECT_EQ(2 + exponent - 1, part->bitPlanes);
                EXPECT_EQ(expectedStep(exponent, 0, 2, r, k), part->stepScale);
                const double stepTimesNorm = std::ldexp(1.0, -static_cast<int>(exponent)) * part->normWeight;
                // The expected weight is (2^-exponent * norm)^2 * 500000.
                EXPECT_FLOAT_EQ(static_cast<float>(stepTimesNorm * stepTimesNorm * 500000), part->distortionWeight);
            }
        }
    }
    // With two guard bits at eight-bit precision, the sample scale is 2^30.
    EXPECT_EQ(std::ldexp(1.0, 30), encoderSampleScale(&component, 8));
}

// A tile can leave the LL band without a precinct; the derived style still
// writes that band's exponent, the one every other band is derived from.
TEST(EncoderSteps, BandsWithoutPrecinctsGetTheirExponentsToo) {
    struct Case {
        uint8_t style;
        uint32_t lowExponent;
    };
    for (const Case& test : {Case{kQuantizationScalarDerived, 4 + 8}, Case{kQuantizationNone, 8}}) {
        SCOPED_TRACE(int{test.style});
        const uint32_t levels = 4;
        Partition partition(levels, 1);
        TileComponent& component = partition.component;
        component.quantizationStyle = test.style;
        component.reversible = test.style == kQuantizationNone;
        component.guardBits = 2;
        setWeights(&partition, levels);
        // With zero precincts across, LL has no parts at all, yet its exponent must still be
        // written.
        partition.resolutions[0].precinctsAcross = 0;
        // Every exponent is prefilled with 31, so a band the encoder skipped would show 31 rather
        // than the expected value.
        for (uint32_t& exponent : component.exponents) exponent = 31;
        encoderDeriveSteps(&component, 8, kEncoderBaseStep);
        EXPECT_EQ(test.lowExponent, component.exponents[0]);
        EXPECT_EQ(0u, component.mantissas[0]);
    }
}

TEST(EncoderSteps, ExpoundedStyleSplitsTheBaseStepOverEachBandsNorm) {
    const uint32_t levels = 3;
    Partition partition(levels, 1);
    TileComponent& component = partition.component;
    component.quantizationStyle = kQuantizationScalarExpounded;
    component.guardBits = 1;
    setWeights(&partition, levels);
    encoderDeriveSteps(&component, 12, kEncoderBaseStep);
    for (uint32_t r = 0; r <= levels; ++r) {
        for (uint32_t k = 0; k < (r == 0 ? 1u : 3u); ++k) {
            const uint32_t b = bandOf(r, k);
            const PrecinctBand* part = partition.band(r, k)[0];
            const float step = kEncoderBaseStep / part->normWeight;
            // (1 + mantissa / 2048) * 2^-exponent is the step to 11 bits.
            const double represented =
                (1 + component.mantissas[b] / 2048.0) * std::ldexp(1.0, -static_cast<int>(component.exponents[b]));
            // The mantissa has 11 bits, so the step it represents lies within half a mantissa unit
            // of 2^-exponent, here step / 4096, of the requested one.
            EXPECT_NEAR(step, represented, step / 4096) << "band " << b;
            EXPECT_LT(component.mantissas[b], 2048u);
            EXPECT_EQ(1 + component.exponents[b] - 1, part->bitPlanes);
            EXPECT_EQ(expectedStep(component.exponents[b], component.mantissas[b], 1, r, k), part->stepScale);
            const double stepTimesNorm = static_cast<double>(step) * part->normWeight;
            // The distortion weight is built from the requested step, not from the one the
            // exponent and mantissa represent.
            EXPECT_FLOAT_EQ(static_cast<float>(stepTimesNorm * stepTimesNorm * 500000), part->distortionWeight);
        }
    }
    EXPECT_EQ(std::ldexp(1.0, 31), encoderSampleScale(&component, 12));
}

TEST(EncoderSteps, ReversibleStyleCountsThePrecisionAndTheBandGain) {
    const uint32_t levels = 2;
    Partition partition(levels, 1);
    TileComponent& component = partition.component;
    component.quantizationStyle = kQuantizationNone;
    component.reversible = 1;
    component.guardBits = 2;
    setWeights(&partition, levels);
    encoderDeriveSteps(&component, 10, kEncoderBaseStep);
    for (uint32_t r = 0; r <= levels; ++r) {
        for (uint32_t k = 0; k < (r == 0 ? 1u : 3u); ++k) {
            const uint32_t b = bandOf(r, k);
            const PrecinctBand* part = partition.band(r, k)[0];
            const uint32_t gainBits = r == 0 ? 0 : (k == 2 ? 2 : 1);
            // The exponent is the precision plus the band's gain bits, so 10, 11 or 12 here.
            EXPECT_EQ(10 + gainBits, component.exponents[b]) << "band " << b;
            EXPECT_EQ(0u, component.mantissas[b]);
            EXPECT_EQ(2 + 10 + gainBits - 1, part->bitPlanes);
            EXPECT_EQ(1.0f, part->stepScale);
            const double weight = part->normWeight / 1024.0;
            // The norm is divided by 2^10 for the ten-bit precision before squaring.
            EXPECT_FLOAT_EQ(static_cast<float>(weight * weight * 500000), part->distortionWeight);
        }
    }
    EXPECT_EQ(1024.0, encoderSampleScale(&component, 10));
}

TEST(EncoderSteps, BandWeightsComeFromTheNormTablesAndTheColourTransform) {
    const uint32_t levels = 2;
    struct Case {
        uint8_t reversible;
        uint32_t componentIndex;
        bool colourTransform;
        float ll2, hl1, hh2, colour;
    };
    const Case cases[] = {
        {1, 0, false, 2.75f, 1.03832793f, 0.921875f, 1.0f},
        {1, 1, true, 2.75f, 1.03832793f, 0.921875f, 0.8292f},
        {0, 2, true, 4.12240982f, 2.02257299f, 3.86886311f, 1.5734f},
        {0, 3, true, 4.12240982f, 2.02257299f, 3.86886311f, 1.0f},
    };
    for (const Case& c : cases) {
        Partition partition(levels, 2);
        partition.component.reversible = c.reversible;
        // Only components 1 and 2 with the colour transform take a colour factor other than 1. The
        // reversible and irreversible cases use different norm tables.
        setEncoderBandWeights(&partition.component, c.componentIndex, c.colourTransform);
        // LL and the bands of resolution 1 lie at level 2, those of resolution 2 at level 1.
        EXPECT_EQ(c.ll2 * c.colour, partition.band(0, 0)[1]->normWeight);
        // Indices [0] and [1] pick different precincts, which checks that every part of a band
        // gets the same weights.
        EXPECT_EQ(c.hl1 * c.colour, partition.band(2, 0)[0]->normWeight);
        EXPECT_EQ(c.hl1 * c.colour, partition.band(2, 1)[1]->normWeight);
        EXPECT_EQ(c.hh2 * c.colour, partition.band(1, 2)[0]->normWeight);
        EXPECT_EQ(1.0f, partition.band(0, 0)[0]->gainStep);
        EXPECT_EQ(2.0f, partition.band(1, 1)[0]->gainStep);
        EXPECT_EQ(4.0f, partition.band(2, 2)[1]->gainStep);
    }
}

TEST(EncoderSteps, ExponentsStayWithinTheirFiveBits) {
    Partition partition(1, 1);
    TileComponent& component = partition.component;
    component.quantizationStyle = kQuantizationScalarExpounded;
    component.guardBits = 1;
    setWeights(&partition, 1);
    partition.parts[0][0][0].normWeight = 1e12f;  // a step of 2^-48
    partition.parts[1][0][0].normWeight = 1e-6f;  // a step of 2^12
    encoderDeriveSteps(&component, 8, kEncoderBaseStep);
    // These norms put the steps far beyond five bits' reach at both ends, so the exponents stop at
    // 31 and 0.
    EXPECT_EQ(31u, component.exponents[0]);
    EXPECT_EQ(0u, component.exponents[1]);
}

struct RoiCase {
    uint32_t x, y, levels;
    bool inside;
};

TEST(RegionOfInterest, EdgesComeFromThousandthsOfTheImage) {
    // The arguments are left, top, width and height in thousandths of the image's 1000 x 800
    // extent from (20, 40). So left is 20 + 100, right is 20 + 400, top is 40 + 200 and bottom is
    // 40 + 600.
    const RegionOfInterest region = regionOfInterest(100, 250, 300, 500, 20, 40, 1020, 840);
    EXPECT_EQ(20 + 100, region.left);
    EXPECT_EQ(20 + 400, region.right);
    EXPECT_EQ(40 + 200, region.top);
    EXPECT_EQ(40 + 600, region.bottom);
    // Maximal thousandths must not wrap the right edge below the left one. A full 1000 thousandths
    // of a height of 10 ends at 10.
    const RegionOfInterest huge = regionOfInterest(UINT32_MAX, 0, UINT32_MAX, 1000, 0, 0, UINT32_MAX, 10);
    EXPECT_GE(huge.right, huge.left);
    EXPECT_EQ(10, huge.bottom);
}

TEST(RegionOfInterest, CoefficientsCountByTheirPositionWidenedForTheirLevel) {
    const RegionOfInterest region{100, 200, 140, 260};
    // The cases read the region as 100 to 140 across and 200 to 260 down. At level five the
    // widened edges 90 and 150 are accepted while 89 and 151 are rejected, so the widened bounds
    // are inclusive.
    const RoiCase cases[] = {
        {96, 224, 2, false},   // LL of two levels: its own position only
        {100, 224, 2, true},
        {144, 224, 2, false},
        {89, 201, 5, false},   // finest level of five: widened by 10
        {90, 201, 5, true},
        {150, 269, 5, true},
        {151, 201, 5, false},
        {98, 196, 3, true},    // level 1 of three: by 4
        {98, 192, 3, false},
        {64, 192, 3, false},   // LL of three levels
        {100, 196, 3, false},  // level 2 of three: by 2 only
        {104, 198, 3, true},   // level 1 of three: by 4
    };
    for (const RoiCase& c : cases) {
        EXPECT_EQ(c.inside, regionCovers(region, c.x, c.y, c.levels)) << c.x << ", " << c.y << ", " << c.levels;
    }
}

TEST(RegionOfInterest, ARectangleOnTheImageEdgeTakesInTheFirstColumnsAndRows) {
    // 100 thousandths of 640 x 480 spans 0 to 64 across and 0 to 48 down. Position (64, 48) is
    // expected inside and (96, 64) outside.
    const RegionOfInterest region = regionOfInterest(0, 0, 100, 100, 0, 0, 640, 480);
    EXPECT_TRUE(regionCovers(region, 0, 0, 5));
    EXPECT_TRUE(regionCovers(region, 1, 0, 5));
    EXPECT_TRUE(regionCovers(region, 0, 1, 3));
    EXPECT_TRUE(regionCovers(region, 64, 48, 5));
    EXPECT_FALSE(regionCovers(region, 96, 64, 5));
}

}  // namespace
}  // namespace corvane
