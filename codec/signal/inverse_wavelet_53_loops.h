// The loops of the 5/3 synthesis that run along whole rows and columns. They
// are compiled once for any x86-64 (or other) processor in
// inverse_wavelet_53.cpp and once more for AVX2 in inverse_wavelet_53_avx2.cpp,
// with the same results.
#pragma once

#include <algorithm>
#include <cstdint>

#include "signal/wavelet_level.h"
#include "signal/wavelet_loops.h"
#include "signal/wrapping_arithmetic.h"

namespace corvane {

// Internal linkage: each of the two translation units keeps its own build of
// the loops below.
namespace {

void deinterleavePairs53(const int32_t* __restrict source, uint32_t pairs, int32_t* __restrict low,
                         int32_t* __restrict high) {
    for (uint32_t k = 0; k < pairs; ++k) {
        low[k] = source[2 * k];
        high[k] = source[2 * k + 1];
    }
}

template <uint64_t kStep>
void packSamples53At(const int32_t* __restrict source, uint64_t step, uint32_t count, int32_t* __restrict packed) {
    const uint64_t spacing = kStep ? kStep : step;
    for (uint32_t j = 0; j < count; ++j) packed[j] = source[j * spacing];
}

// Spread-out samples are first packed together; with the distance known when
// compiling, samples two apart load and shuffle as vectors.
void gatherPairs53(const int32_t* source, uint64_t step, uint32_t pairs, int32_t* low, int32_t* high, int32_t* packed) {
    if (step == 1) {
        deinterleavePairs53(source, pairs, low, high);
        return;
    }
    if (step == 2) {
        packSamples53At<2>(source, step, 2 * pairs, packed);
    } else {
        packSamples53At<0>(source, step, 2 * pairs, packed);
    }
    deinterleavePairs53(packed, pairs, low, high);
}

void liftPairs53(int32_t* __restrict low, const int32_t* __restrict high, uint32_t pairs) {
    for (uint32_t k = 1; k < pairs; ++k) {
        low[k] = wrappingSubtract(low[k], floorShift(wrappingAdd(wrappingAdd(high[k - 1], high[k]), 2), 2));
    }
}

inline int32_t interleavedOdd53(const int32_t* low, const int32_t* high, uint32_t k) {
    return wrappingAdd(high[k], floorShift(wrappingAdd(low[k], low[k + 1]), 1));
}

void interleave53(const int32_t* __restrict low, const int32_t* __restrict high, uint32_t count, uint32_t parity,
                  int32_t* __restrict out) {
    const uint32_t half = count / 2;
    if (parity == 0) {
        for (uint32_t m = 0; m < half; ++m) {
            out[2 * m] = low[m + 1];
            out[2 * m + 1] = interleavedOdd53(low, high, m + 1);
        }
        if (count & 1) out[count - 1] = low[half + 1];
    } else {
        for (uint32_t m = 0; m < half; ++m) {
            out[2 * m] = interleavedOdd53(low, high, m + 1);
            out[2 * m + 1] = low[m + 2];
        }
        if (count & 1) out[count - 1] = interleavedOdd53(low, high, half + 1);
    }
}

// Pair k of the row's lifting arrays holds the samples at positions 2k - 2
// and 2k - 1 relative to the first even position at or before the row's first
// sample; the row is extended symmetrically by two samples on each side, and
// mirrored extension survives each lifting step exactly, so the ends need no
// cases of their own.
void synthesizeRow53(int32_t* row, uint64_t step, uint32_t count, uint32_t parity, RowScale, int32_t* scratch) {
    if (count == 1) {
        if (parity) row[0] = floorShift(row[0], 1);
        return;
    }
    const uint64_t room = rowScratchPairs(count);
    int32_t* low = scratch;
    int32_t* high = low + room;
    int32_t* packed = high + room;
    const uint32_t last = parity + count - 1;
    const uint32_t pairs = (last + 5) >> 1;
    const uint32_t directFirst = 1 + parity;
    const uint32_t directEnd = std::max(directFirst, std::min(pairs, (count + parity) / 2 + 1));
    const int64_t offset = -2 - static_cast<int64_t>(parity);
    auto mirrored = [&](uint32_t k) {
        low[k] = row[mirroredIndex(offset + 2 * k, count) * step];
        high[k] = row[mirroredIndex(offset + 2 * k + 1, count) * step];
    };
    for (uint32_t k = 0; k < directFirst; ++k) mirrored(k);
    const uint64_t firstDirect = 2 * uint64_t{directFirst} + offset;
    gatherPairs53(row + firstDirect * step, step, directEnd - directFirst, low + directFirst, high + directFirst,
                  packed);
    for (uint32_t k = directEnd; k < pairs; ++k) mirrored(k);
    liftPairs53(low, high, pairs);
    interleave53(low, high, count, parity, packed);
    if (step == 1) {
        for (uint32_t j = 0; j < count; ++j) row[j] = packed[j];
    } else {
        for (uint32_t j = 0; j < count; ++j) row[j * step] = packed[j];
    }
}

inline int32_t updatedEven53(int32_t even, int32_t before, int32_t after) {
    return wrappingSubtract(even, floorShift(wrappingAdd(wrappingAdd(before, after), 2), 2));
}

inline int32_t finishedOdd53(int32_t odd, int32_t before, int32_t after) {
    return wrappingAdd(odd, floorShift(wrappingAdd(before, after), 1));
}

template <uint64_t kStep>
void synthesisStep53At(uint32_t k, int32_t* target, const int32_t* before, const int32_t* after, uint64_t step,
                       uint32_t columns) {
    const uint64_t spacing = kStep ? kStep : step;
    if (k == 0) {
        for (uint32_t c = 0; c < columns; ++c) {
            const uint64_t i = c * spacing;
            target[i] = updatedEven53(target[i], before[i], after[i]);
        }
    } else {
        for (uint32_t c = 0; c < columns; ++c) {
            const uint64_t i = c * spacing;
            target[i] = finishedOdd53(target[i], before[i], after[i]);
        }
    }
}

void synthesisStep53(uint32_t k, int32_t* target, const int32_t* before, const int32_t* after, int32_t*,
                     uint64_t step, uint32_t columns) {
    if (step == 1) {
        synthesisStep53At<1>(k, target, before, after, step, columns);
    } else {
        synthesisStep53At<0>(k, target, before, after, step, columns);
    }
}

// rows[1] is the even row the first step changes, rows[2] the odd row the
// second step finishes.
template <uint64_t kStep>
void synthesisSteps53At(int32_t* const* rows, uint64_t step, uint32_t columns) {
    const uint64_t spacing = kStep ? kStep : step;
    const int32_t* __restrict oddAfter = rows[0];
    int32_t* __restrict even = rows[1];
    int32_t* __restrict odd = rows[2];
    const int32_t* __restrict evenBefore = rows[3];
    for (uint32_t c = 0; c < columns; ++c) {
        const uint64_t i = c * spacing;
        const int32_t updated = updatedEven53(even[i], odd[i], oddAfter[i]);
        even[i] = updated;
        odd[i] = finishedOdd53(odd[i], evenBefore[i], updated);
    }
}

void synthesisSteps53(int32_t* const* rows, int32_t* const*, uint64_t step, uint32_t columns) {
    if (step == 1) {
        synthesisSteps53At<1>(rows, step, columns);
    } else {
        synthesisSteps53At<0>(rows, step, columns);
    }
}

void synthesizeLoneRow53(int32_t* row, uint64_t step, uint32_t columns) {
    for (uint32_t c = 0; c < columns; ++c) row[c * step] = floorShift(row[c * step], 1);
}

constexpr WaveletLoops<int32_t> kSynthesis53 = {synthesizeRow53,  2, 0b10, 2, synthesisStep53, synthesisSteps53,
                                                synthesizeLoneRow53};

}  // namespace
}  // namespace corvane
