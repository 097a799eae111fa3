// The loops of the 9/7 synthesis that run along whole rows. They are compiled
// once for any x86-64 (or other) processor in inverse_wavelet_97.cpp and once
// more for AVX2 in inverse_wavelet_97_avx2.cpp; every step is evaluated the
// same way in both, so the two give the same single-precision results.
#pragma once

#include <cstdint>

#include "signal/wavelet_loops.h"

namespace corvane {

// Internal linkage: each of the two translation units keeps its own build of
// the loops below.
namespace {

constexpr float kAlpha97 = -1.5861343f;
constexpr float kBeta97 = -0.052980117f;
constexpr float kGamma97 = 0.8829111f;
constexpr float kDelta97 = 0.44350687f;
constexpr float kScale97 = 1.2301741f;
constexpr float kInverseScale97 = 1.0f / kScale97;

void deinterleavePairs97(const float* __restrict source, uint32_t pairs, float* __restrict low,
                         float* __restrict high) {
    for (uint32_t k = 0; k < pairs; ++k) {
        low[k] = kScale97 * source[2 * k];
        high[k] = kInverseScale97 * source[2 * k + 1];
    }
}

template <uint64_t kStep>
void packSamples97At(const float* __restrict source, uint64_t step, uint32_t count, float* __restrict packed) {
    const uint64_t spacing = kStep ? kStep : step;
    for (uint32_t j = 0; j < count; ++j) packed[j] = source[j * spacing];
}

// Spread-out samples are first packed together; with the distance known when
// compiling, samples two apart load and shuffle as vectors.
void gatherPairs97(const float* source, uint64_t step, uint32_t pairs, float* low, float* high, float* packed) {
    if (step == 1) {
        deinterleavePairs97(source, pairs, low, high);
        return;
    }
    if (step == 2) {
        packSamples97At<2>(source, step, 2 * pairs, packed);
    } else {
        packSamples97At<0>(source, step, 2 * pairs, packed);
    }
    deinterleavePairs97(packed, pairs, low, high);
}

void liftPairs97(float* __restrict low, float* __restrict high, uint32_t pairs) {
    for (uint32_t k = 1; k < pairs; ++k) low[k] = low[k] - kDelta97 * (high[k - 1] + high[k]);
    for (uint32_t k = 1; k + 1 < pairs; ++k) high[k] = high[k] - kGamma97 * (low[k] + low[k + 1]);
    for (uint32_t k = 2; k + 1 < pairs; ++k) low[k] = low[k] - kBeta97 * (high[k - 1] + high[k]);
}

void interleave97(const float* __restrict low, const float* __restrict high, uint32_t count, uint32_t parity,
                  float* __restrict out) {
    const uint32_t half = count / 2;
    if (parity == 0) {
        for (uint32_t m = 0; m < half; ++m) {
            out[2 * m] = low[m + 2];
            out[2 * m + 1] = high[m + 2] - kAlpha97 * (low[m + 2] + low[m + 3]);
        }
        if (count & 1) out[count - 1] = low[half + 2];
    } else {
        for (uint32_t m = 0; m < half; ++m) {
            out[2 * m] = high[m + 2] - kAlpha97 * (low[m + 2] + low[m + 3]);
            out[2 * m + 1] = low[m + 3];
        }
        if (count & 1) out[count - 1] = high[half + 2] - kAlpha97 * (low[half + 2] + low[half + 3]);
    }
}

template <uint64_t kStep>
void streamColumnsAt(const float* __restrict even, const float* __restrict odd, float* __restrict lastEven,
                     float* __restrict lastUpdatedEven, float* __restrict lastUpdatedOdd,
                     float* __restrict lastScaledOdd, float* __restrict evenOut, float* __restrict oddOut,
                     uint64_t outStep, uint32_t columns) {
    const uint64_t spacing = kStep ? kStep : outStep;
    for (uint32_t c = 0; c < columns; ++c) {
        const float scaledOdd = kInverseScale97 * odd[c];
        const float updatedEven = kScale97 * even[c] - kDelta97 * (lastScaledOdd[c] + scaledOdd);
        const float updatedOdd = lastScaledOdd[c] - kGamma97 * (lastUpdatedEven[c] + updatedEven);
        const float finishedEven = lastUpdatedEven[c] - kBeta97 * (lastUpdatedOdd[c] + updatedOdd);
        evenOut[c * spacing] = finishedEven;
        oddOut[c * spacing] = lastUpdatedOdd[c] - kAlpha97 * (lastEven[c] + finishedEven);
        lastEven[c] = finishedEven;
        lastUpdatedEven[c] = updatedEven;
        lastUpdatedOdd[c] = updatedOdd;
        lastScaledOdd[c] = scaledOdd;
    }
}

void streamColumns97(const float* even, const float* odd, float* const* state, float* evenOut, float* oddOut,
                     uint64_t outStep, uint32_t columns) {
    if (outStep == 1) {
        streamColumnsAt<1>(even, odd, state[0], state[1], state[2], state[3], evenOut, oddOut, outStep, columns);
    } else if (outStep == 2) {
        streamColumnsAt<2>(even, odd, state[0], state[1], state[2], state[3], evenOut, oddOut, outStep, columns);
    } else {
        streamColumnsAt<0>(even, odd, state[0], state[1], state[2], state[3], evenOut, oddOut, outStep, columns);
    }
}

constexpr WaveletLoops97 kLoops97 = {gatherPairs97, liftPairs97, interleave97, streamColumns97};

}  // namespace
}  // namespace corvane
