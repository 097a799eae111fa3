// The loops of the 9/7 synthesis that run along whole rows and columns. They are compiled
// once for any x86-64 (or other) processor in inverse_wavelet_97.cpp and once
// more for AVX2 in inverse_wavelet_97_avx2.cpp; every step is evaluated the
// same way in both, so the two give the same single-precision results.
#pragma once

#include <algorithm>
#include <cstdint>

#include "signal/wavelet_level.h"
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

// Pair k of the row's lifting arrays holds the samples at positions 2k - 4
// and 2k - 3 relative to the first even position at or before the row's first
// sample; the row is extended symmetrically by four samples on each side,
// scaled, and lifted step by step over those arrays while they sit in the
// first-level cache. Mirrored extension survives each step exactly, so the
// ends need no cases of their own.
void synthesizeRow97(float* row, uint64_t step, uint32_t count, uint32_t parity, RowScale scale, float* scratch) {
    const float factor = scale == kRowScaleLow ? kScale97 : kInverseScale97;
    if (count == 1) {
        const float sample = parity ? row[0] * 0.5f : row[0];
        row[0] = scale == kRowScaleNone ? sample : factor * sample;
        return;
    }
    const uint64_t room = rowScratchPairs(count);
    float* low = scratch;
    float* high = low + room;
    float* packed = high + room;
    const uint32_t last = parity + count - 1;
    const uint32_t pairs = (last + 9) >> 1;
    const uint32_t directFirst = 2 + parity;
    const uint32_t directEnd = std::max(directFirst, std::min(pairs, (count + parity) / 2 + 2));
    const int64_t offset = -4 - static_cast<int64_t>(parity);
    auto mirrored = [&](uint32_t k) {
        low[k] = kScale97 * row[mirroredIndex(offset + 2 * k, count) * step];
        high[k] = kInverseScale97 * row[mirroredIndex(offset + 2 * k + 1, count) * step];
    };
    for (uint32_t k = 0; k < directFirst; ++k) mirrored(k);
    const uint64_t firstDirect = 2 * uint64_t{directFirst} + offset;
    gatherPairs97(row + firstDirect * step, step, directEnd - directFirst, low + directFirst, high + directFirst,
                  packed);
    for (uint32_t k = directEnd; k < pairs; ++k) mirrored(k);
    liftPairs97(low, high, pairs);
    interleave97(low, high, count, parity, packed);
    if (scale == kRowScaleNone) {
        for (uint32_t j = 0; j < count; ++j) row[j * step] = packed[j];
    } else if (step == 1) {
        for (uint32_t j = 0; j < count; ++j) row[j] = factor * packed[j];
    } else {
        for (uint32_t j = 0; j < count; ++j) row[j * step] = factor * packed[j];
    }
}

// The lifting step k of the column synthesis: even rows minus delta, odd rows
// minus gamma, even rows minus beta, odd rows minus alpha times the sum of
// their neighbours.
constexpr float kSynthesisWeights97[4] = {kDelta97, kGamma97, kBeta97, kAlpha97};

template <uint64_t kStep>
void synthesisStep97At(float weight, float* target, const float* before, const float* after, uint64_t step,
                       uint32_t columns) {
    const uint64_t spacing = kStep ? kStep : step;
    for (uint32_t c = 0; c < columns; ++c) {
        const uint64_t i = c * spacing;
        target[i] = target[i] - weight * (before[i] + after[i]);
    }
}

void synthesisStep97(uint32_t k, float* target, const float* before, const float* after, float*, uint64_t step,
                     uint32_t columns) {
    if (step == 1) {
        synthesisStep97At<1>(kSynthesisWeights97[k], target, before, after, step, columns);
    } else {
        synthesisStep97At<0>(kSynthesisWeights97[k], target, before, after, step, columns);
    }
}

// rows[k + 1] is the row step k changes.
template <uint64_t kStep>
void synthesisSteps97At(float* const* rows, uint64_t step, uint32_t columns) {
    const uint64_t spacing = kStep ? kStep : step;
    const float* __restrict r0 = rows[0];
    float* __restrict r1 = rows[1];
    float* __restrict r2 = rows[2];
    float* __restrict r3 = rows[3];
    float* __restrict r4 = rows[4];
    const float* __restrict r5 = rows[5];
    for (uint32_t c = 0; c < columns; ++c) {
        const uint64_t i = c * spacing;
        const float even = r1[i] - kDelta97 * (r0[i] + r2[i]);
        const float odd = r2[i] - kGamma97 * (even + r3[i]);
        const float finishedEven = r3[i] - kBeta97 * (odd + r4[i]);
        r1[i] = even;
        r2[i] = odd;
        r3[i] = finishedEven;
        r4[i] = r4[i] - kAlpha97 * (finishedEven + r5[i]);
    }
}

void synthesisSteps97(float* const* rows, float* const*, uint64_t step, uint32_t columns) {
    if (step == 1) {
        synthesisSteps97At<1>(rows, step, columns);
    } else {
        synthesisSteps97At<0>(rows, step, columns);
    }
}

void synthesizeLoneRow97(float* row, uint64_t step, uint32_t columns) {
    for (uint32_t c = 0; c < columns; ++c) row[c * step] = row[c * step] * 0.5f;
}

constexpr WaveletLoops<float> kSynthesis97 = {synthesizeRow97,  4, 0b1010, 4, synthesisStep97, synthesisSteps97,
                                              synthesizeLoneRow97};

}  // namespace
}  // namespace corvane
