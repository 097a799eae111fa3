#include <cmath>

#include "signal/band_parts.h"
#include "signal/quantization.h"
#include "signal/subband_norms.h"

namespace corvane {
namespace {

// The weight that turns a squared error in quantization indices into the rate
// control's distortion, from the band's step at sample scale and its norm.
constexpr double kDistortionScale = 500000.0;

// Exponents are written in 5 bits.
constexpr int32_t kHighestExponent = 31;

uint32_t exponentField(int64_t exponent) {
    return static_cast<uint32_t>(exponent < 0 ? 0 : (exponent > kHighestExponent ? kHighestExponent : exponent));
}

float squaredWeight(double stepTimesNorm) {
    return static_cast<float>(stepTimesNorm * stepTimesNorm * kDistortionScale);
}

// The level of a band's basis functions: NL for LL, NL - r + 1 for the others.
uint32_t bandLevel(uint32_t levels, uint32_t r) {
    return r == 0 ? levels : levels - r + 1;
}

// Halvings that bring 2^precision * gain down to 1.1 or below, doublings
// counted negative when it starts below 1.
int32_t reversibleExponent(uint32_t precision, float gain) {
    double x = std::ldexp(static_cast<double>(gain), static_cast<int>(precision));
    int32_t exponent = 0;
    for (; x > 1.1 && exponent < 64; ++exponent) x /= 2;
    for (; x < 1.0 && exponent > -64; --exponent) x *= 2;
    return exponent;
}

}  // namespace

StepSplit splitStep(float value) {
    if (!(value > 0.0f) || !std::isfinite(value)) return StepSplit{0, 0};
    int power;
    const double fraction = std::frexp(static_cast<double>(value), &power);  // value = fraction * 2^power
    const double x = 2 * fraction;                                           // in [1, 2)
    int32_t exponent = 1 - power;
    uint32_t mantissa = static_cast<uint32_t>(std::floor((x - 1.0) * 2048.0 + 0.5));
    if (mantissa == 2048) {
        mantissa = 0;
        --exponent;
    }
    return StepSplit{exponent, mantissa};
}

void setEncoderBandWeights(TileComponent* component, uint32_t componentIndex, bool colourTransform) {
    const int filter = component->reversible ? 0 : 1;
    const uint32_t levels = component->levels < kMaxSynthesisLevels ? component->levels : kMaxSynthesisLevels;
    float norm = 0.0f, gain = 1.0f;
    auto visit = [&](uint32_t r, uint32_t k) {
        const int kind = r == 0 ? kNormLowLow : (k == 2 ? kNormHighHigh : kNormMixed);
        norm = kSubbandNorms[filter][kind][bandLevel(levels, r)];
        if (colourTransform && componentIndex < 3) norm *= kColourTransformNorms[filter][componentIndex];
        gain = bandGain(r, k);
    };
    auto part = [&](uint32_t, uint32_t, PrecinctBand* band) {
        band->normWeight = norm;
        band->gainStep = gain;
    };
    forEachBand(component, visit, part);
}

void encoderDeriveSteps(TileComponent* component, uint32_t precision, float baseStep) {
    const StepSplit base = splitStep(baseStep);
    const uint32_t guardBits = component->guardBits;
    const uint32_t levels = component->levels < kMaxSynthesisLevels ? component->levels : kMaxSynthesisLevels;
    const uint8_t style = component->quantizationStyle;
    uint32_t exponent = 0, mantissa = 0;
    // The derived and reversible exponents follow from the band's place alone,
    // so they are set even for a band this tile leaves empty: a derived
    // stream carries band 0's exponent only, and every other band's planes
    // are worked out from it whether or not band 0 holds samples here.
    auto visit = [&](uint32_t r, uint32_t k) {
        const uint32_t b = bandIndex(r, k);
        if (style == kQuantizationScalarExpounded) return;
        if (style == kQuantizationScalarDerived) {
            exponent = exponentField(int64_t{bandLevel(levels, r)} + base.exponent);
            mantissa = base.mantissa;
        } else {
            exponent = exponentField(reversibleExponent(precision, bandGain(r, k)));
            mantissa = 0;
        }
        component->exponents[b] = exponent;
        component->mantissas[b] = mantissa;
    };
    // Every part of a band holds the band's norm and gain, so each part gives
    // the band the same exponent and mantissa.
    auto part = [&](uint32_t r, uint32_t k, PrecinctBand* band) {
        const uint32_t b = bandIndex(r, k);
        if (style == kQuantizationScalarExpounded) {
            const float step = baseStep / band->normWeight;
            const StepSplit split = splitStep(step);
            exponent = exponentField(split.exponent);
            mantissa = split.mantissa;
            component->exponents[b] = exponent;
            component->mantissas[b] = mantissa;
            band->distortionWeight = squaredWeight(static_cast<double>(step) * band->normWeight);
        } else if (style == kQuantizationScalarDerived) {
            const double step = std::ldexp(1.0 + mantissa / 2048.0, -static_cast<int>(exponent));
            band->distortionWeight = squaredWeight(step * band->normWeight);
        } else {
            const double x = std::ldexp(static_cast<double>(band->gainStep), static_cast<int>(precision));
            band->distortionWeight = squaredWeight(band->normWeight / x * band->gainStep);
        }
        band->bitPlanes = bandBitPlanes(exponent, guardBits);
        band->stepScale =
            style == kQuantizationNone ? 1.0f : scaledStep(exponent, mantissa, guardBits, r, k);
    };
    forEachBand(component, visit, part);
}

double encoderSampleScale(const TileComponent* component, uint32_t precision) {
    const int power = component->quantizationStyle == kQuantizationNone ? static_cast<int>(precision)
                                                                          : 32 - component->guardBits;
    return std::ldexp(1.0, power);
}

}  // namespace corvane
