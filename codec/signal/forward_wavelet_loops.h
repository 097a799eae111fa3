// The loops of the 5/3 and 9/7 analysis that run along whole rows and columns.
// They are compiled once for any x86-64 (or other) processor in
// forward_wavelet_loops.cpp and once more for AVX2 in forward_wavelet_avx2.cpp;
// every step is evaluated the same way in both, so the two give the same
// results.
#pragma once

#include <cstdint>

#include "signal/wavelet_level.h"
#include "signal/wavelet_loops.h"
#include "signal/wrapping_arithmetic.h"

namespace corvane {

// Internal linkage: each of the two translation units keeps its own build of
// the loops below.
namespace {

constexpr float kAnalysisAlpha97 = -1.5861343f;
constexpr float kAnalysisBeta97 = -0.052980117f;
constexpr float kAnalysisGamma97 = 0.8829111f;
constexpr float kAnalysisDelta97 = 0.44350687f;
constexpr float kAnalysisScale97 = 1.2301741f;

// The row's samples, `step` apart, into `packed`, contiguous, through `load`.
template <typename T, typename Load>
void packRow(const T* row, uint64_t step, uint32_t count, T* __restrict packed, Load load) {
    if (step == 1) {
        for (uint32_t j = 0; j < count; ++j) packed[j] = load(row[j]);
    } else {
        for (uint32_t j = 0; j < count; ++j) packed[j] = load(row[j * step]);
    }
}

// Splits the packed row into the lifting arrays: pair k holds the samples at
// positions 2(k - margin) and 2(k - margin) + 1 relative to the first even
// position at or before the first sample, mirrored beyond both ends.
template <typename T>
void splitPairs(const T* __restrict packed, uint32_t count, uint32_t parity, uint32_t margin, uint32_t pairs,
                T* __restrict low, T* __restrict high) {
    const int64_t offset = -2 * static_cast<int64_t>(margin) - static_cast<int64_t>(parity);
    auto sample = [&](int64_t q) { return packed[q >= 0 && q < count ? q : mirroredIndex(q, count)]; };
    // Pairs wholly inside the row: k from directFirst to directEnd.
    const uint32_t directFirst = margin + parity;
    uint32_t directEnd = (count + parity) / 2 + margin;
    if (directEnd > pairs) directEnd = pairs;
    if (directEnd < directFirst) directEnd = directFirst;
    for (uint32_t k = 0; k < directFirst; ++k) {
        low[k] = sample(offset + 2 * k);
        high[k] = sample(offset + 2 * k + 1);
    }
    const T* __restrict direct = packed + (offset + 2 * int64_t{directFirst});
    for (uint32_t k = directFirst; k < directEnd; ++k) {
        low[k] = direct[2 * (k - directFirst)];
        high[k] = direct[2 * (k - directFirst) + 1];
    }
    for (uint32_t k = directEnd; k < pairs; ++k) {
        low[k] = sample(offset + 2 * k);
        high[k] = sample(offset + 2 * k + 1);
    }
}

// The row's samples back from the lifting arrays, through `store`.
template <typename T, typename Store>
void joinPairs(const T* __restrict low, const T* __restrict high, uint32_t count, uint32_t parity, uint32_t margin,
               T* row, uint64_t step, Store store) {
    const T* lowFrom = low + margin;
    const T* highFrom = high + margin;
    auto put = [&](uint32_t j, T value) {
        if (step == 1) {
            row[j] = value;
        } else {
            row[j * step] = value;
        }
    };
    uint32_t j = 0;
    if (parity) {
        put(0, store(highFrom[0], 1));
        j = 1;
        ++lowFrom;
        ++highFrom;
    }
    const uint32_t pairsInside = (count - j) / 2;
    for (uint32_t m = 0; m < pairsInside; ++m) {
        put(j + 2 * m, store(lowFrom[m], 0));
        put(j + 2 * m + 1, store(highFrom[m], 1));
    }
    if ((count - j) & 1) put(count - 1, store(lowFrom[pairsInside], 0));
}

// 5/3: the row extended by one pair on each side, high-pass samples predicted
// from their even neighbours, low-pass samples updated from the new odd ones.
void analyzeRow53(int32_t* row, uint64_t step, uint32_t count, uint32_t parity, RowScale, int32_t* scratch) {
    if (count == 1) {
        if (parity) row[0] = wrappingAdd(row[0], row[0]);
        return;
    }
    const uint64_t room = rowScratchPairs(count);
    int32_t* low = scratch;
    int32_t* high = low + room;
    int32_t* packed = high + room;
    constexpr uint32_t kMargin = 1;
    const uint32_t pairs = (count - 1 + parity) / 2 + kMargin + 2;
    packRow(row, step, count, packed, [](int32_t v) { return v; });
    splitPairs(packed, count, parity, kMargin, pairs, low, high);
    for (uint32_t k = 0; k + 1 < pairs; ++k) {
        high[k] = wrappingSubtract(high[k], floorShift(wrappingAdd(low[k], low[k + 1]), 1));
    }
    for (uint32_t k = 1; k < pairs; ++k) {
        low[k] = wrappingAdd(low[k], floorShift(wrappingAdd(wrappingAdd(high[k - 1], high[k]), 2), 2));
    }
    joinPairs(low, high, count, parity, kMargin, row, step, [](int32_t v, int) { return v; });
}

// 9/7: the vertical scaling of the row first, then the row extended by two
// pairs on each side and lifted step by step, each step reaching one sample
// further in from the ends of the extension, and the results scaled.
void analyzeRow97(float* row, uint64_t step, uint32_t count, uint32_t parity, RowScale scale, float* scratch) {
    auto load = [scale](float v) {
        return scale == kRowScaleLow ? v / kAnalysisScale97 : scale == kRowScaleHigh ? v * kAnalysisScale97 : v;
    };
    if (count == 1) {
        const float sample = load(row[0]);
        row[0] = parity ? sample * 2.0f : sample;
        return;
    }
    const uint64_t room = rowScratchPairs(count);
    float* low = scratch;
    float* high = low + room;
    float* packed = high + room;
    constexpr uint32_t kMargin = 2;
    const uint32_t pairs = (count - 1 + parity) / 2 + kMargin + 3;
    if (scale == kRowScaleLow) {
        packRow(row, step, count, packed, [](float v) { return v / kAnalysisScale97; });
    } else if (scale == kRowScaleHigh) {
        packRow(row, step, count, packed, [](float v) { return v * kAnalysisScale97; });
    } else {
        packRow(row, step, count, packed, [](float v) { return v; });
    }
    splitPairs(packed, count, parity, kMargin, pairs, low, high);
    for (uint32_t k = 0; k + 1 < pairs; ++k) high[k] = high[k] + kAnalysisAlpha97 * (low[k] + low[k + 1]);
    for (uint32_t k = 1; k < pairs; ++k) low[k] = low[k] + kAnalysisBeta97 * (high[k - 1] + high[k]);
    for (uint32_t k = 1; k + 1 < pairs; ++k) high[k] = high[k] + kAnalysisGamma97 * (low[k] + low[k + 1]);
    for (uint32_t k = 2; k < pairs; ++k) low[k] = low[k] + kAnalysisDelta97 * (high[k - 1] + high[k]);
    joinPairs(low, high, count, parity, kMargin, row, step,
              [](float v, int odd) { return odd ? v * kAnalysisScale97 : v / kAnalysisScale97; });
}

inline int32_t predictedOdd53(int32_t odd, int32_t before, int32_t after) {
    return wrappingSubtract(odd, floorShift(wrappingAdd(before, after), 1));
}

inline int32_t updatedEven53(int32_t even, int32_t before, int32_t after) {
    return wrappingAdd(even, floorShift(wrappingAdd(wrappingAdd(before, after), 2), 2));
}

template <uint64_t kStep>
void analysisStep53At(uint32_t k, int32_t* target, const int32_t* before, const int32_t* after, int32_t* kept,
                      uint64_t step, uint32_t columns) {
    const uint64_t spacing = kStep ? kStep : step;
    if (k == 0) {
        for (uint32_t c = 0; c < columns; ++c) {
            const uint64_t i = c * spacing;
            target[i] = predictedOdd53(target[i], before[i], after[i]);
            kept[c] = target[i];
        }
    } else {
        for (uint32_t c = 0; c < columns; ++c) {
            const uint64_t i = c * spacing;
            target[i] = updatedEven53(target[i], before[c], after[c]);
        }
    }
}

void analysisStep53(uint32_t k, int32_t* target, const int32_t* before, const int32_t* after, int32_t* kept,
                    uint64_t step, uint32_t columns) {
    if (step == 1) {
        analysisStep53At<1>(k, target, before, after, kept, step, columns);
    } else {
        analysisStep53At<0>(k, target, before, after, kept, step, columns);
    }
}

// rows[1] is the odd row the first step predicts, rows[2] the even row the
// second step updates; kept[0] receives the predicted row, kept[1] holds the
// one two rows before.
template <uint64_t kStep>
void analysisSteps53At(int32_t* const* rows, int32_t* const* kept, uint64_t step, uint32_t columns) {
    const uint64_t spacing = kStep ? kStep : step;
    const int32_t* __restrict evenAfter = rows[0];
    int32_t* __restrict odd = rows[1];
    int32_t* __restrict even = rows[2];
    int32_t* __restrict keptNow = kept[0];
    const int32_t* __restrict keptBefore = kept[1];
    for (uint32_t c = 0; c < columns; ++c) {
        const uint64_t i = c * spacing;
        const int32_t predicted = predictedOdd53(odd[i], even[i], evenAfter[i]);
        odd[i] = predicted;
        keptNow[c] = predicted;
        even[i] = updatedEven53(even[i], keptBefore[c], predicted);
    }
}

void analysisSteps53(int32_t* const* rows, int32_t* const* kept, uint64_t step, uint32_t columns) {
    if (step == 1) {
        analysisSteps53At<1>(rows, kept, step, columns);
    } else {
        analysisSteps53At<0>(rows, kept, step, columns);
    }
}

void analyzeLoneRow53(int32_t* row, uint64_t step, uint32_t columns) {
    for (uint32_t c = 0; c < columns; ++c) row[c * step] = wrappingAdd(row[c * step], row[c * step]);
}

constexpr WaveletLoops<int32_t> kAnalysis53 = {analyzeRow53,   2, 0b01, 0, analysisStep53, analysisSteps53,
                                               analyzeLoneRow53};

// The lifting step k of the column analysis: odd rows plus alpha, even rows
// plus beta, odd rows plus gamma (whose results are kept aside for the last
// step), even rows plus delta times the sum of their neighbours.
constexpr float kAnalysisWeights97[4] = {kAnalysisAlpha97, kAnalysisBeta97, kAnalysisGamma97, kAnalysisDelta97};

template <uint64_t kStep, uint64_t kNeighbourStep>
void analysisStep97At(float weight, float* target, const float* before, const float* after, float* kept,
                      uint64_t step, uint32_t columns) {
    const uint64_t spacing = kStep ? kStep : step;
    const uint64_t neighbourSpacing = kNeighbourStep ? kNeighbourStep : step;
    for (uint32_t c = 0; c < columns; ++c) {
        const uint64_t i = c * spacing;
        const uint64_t n = c * neighbourSpacing;
        target[i] = target[i] + weight * (before[n] + after[n]);
    }
    if (kept) {
        for (uint32_t c = 0; c < columns; ++c) kept[c] = target[c * spacing];
    }
}

void analysisStep97(uint32_t k, float* target, const float* before, const float* after, float* kept,
                    uint64_t step, uint32_t columns) {
    const float weight = kAnalysisWeights97[k];
    if (k == 3) {
        if (step == 1) {
            analysisStep97At<1, 1>(weight, target, before, after, kept, step, columns);
        } else {
            analysisStep97At<0, 1>(weight, target, before, after, kept, step, columns);
        }
    } else if (step == 1) {
        analysisStep97At<1, 1>(weight, target, before, after, kept, step, columns);
    } else {
        analysisStep97At<0, 0>(weight, target, before, after, kept, step, columns);
    }
}

// rows[k + 1] is the row step k changes; kept[0] receives the results of the
// third step, kept[1] holds those of two rows before.
template <uint64_t kStep>
void analysisSteps97At(float* const* rows, float* const* kept, uint64_t step, uint32_t columns) {
    const uint64_t spacing = kStep ? kStep : step;
    const float* __restrict r0 = rows[0];
    float* __restrict r1 = rows[1];
    float* __restrict r2 = rows[2];
    float* __restrict r3 = rows[3];
    float* __restrict r4 = rows[4];
    float* __restrict keptNow = kept[0];
    const float* __restrict keptBefore = kept[1];
    for (uint32_t c = 0; c < columns; ++c) {
        const uint64_t i = c * spacing;
        const float odd = r1[i] + kAnalysisAlpha97 * (r0[i] + r2[i]);
        const float even = r2[i] + kAnalysisBeta97 * (odd + r3[i]);
        const float finishedOdd = r3[i] + kAnalysisGamma97 * (even + r4[i]);
        r1[i] = odd;
        r2[i] = even;
        r3[i] = finishedOdd;
        keptNow[c] = finishedOdd;
        r4[i] = r4[i] + kAnalysisDelta97 * (finishedOdd + keptBefore[c]);
    }
}

void analysisSteps97(float* const* rows, float* const* kept, uint64_t step, uint32_t columns) {
    if (step == 1) {
        analysisSteps97At<1>(rows, kept, step, columns);
    } else {
        analysisSteps97At<0>(rows, kept, step, columns);
    }
}

void analyzeLoneRow97(float* row, uint64_t step, uint32_t columns) {
    for (uint32_t c = 0; c < columns; ++c) row[c * step] = row[c * step] * 2.0f;
}

constexpr WaveletLoops<float> kAnalysis97 = {analyzeRow97,   4, 0b0101, 2, analysisStep97, analysisSteps97,
                                             analyzeLoneRow97};

}  // namespace
}  // namespace corvane
