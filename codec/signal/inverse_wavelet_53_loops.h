// The loops of the 5/3 synthesis that run along whole rows. They are compiled
// once for any x86-64 (or other) processor in inverse_wavelet_53.cpp and once
// more for AVX2 in inverse_wavelet_53_avx2.cpp, with the same results.
#pragma once

#include <cstdint>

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

inline int32_t finishedOdd53(const int32_t* low, const int32_t* high, uint32_t k) {
    return wrappingAdd(high[k], floorShift(wrappingAdd(low[k], low[k + 1]), 1));
}

void interleave53(const int32_t* __restrict low, const int32_t* __restrict high, uint32_t count, uint32_t parity,
                  int32_t* __restrict out) {
    const uint32_t half = count / 2;
    if (parity == 0) {
        for (uint32_t m = 0; m < half; ++m) {
            out[2 * m] = low[m + 1];
            out[2 * m + 1] = finishedOdd53(low, high, m + 1);
        }
        if (count & 1) out[count - 1] = low[half + 1];
    } else {
        for (uint32_t m = 0; m < half; ++m) {
            out[2 * m] = finishedOdd53(low, high, m + 1);
            out[2 * m + 1] = low[m + 2];
        }
        if (count & 1) out[count - 1] = finishedOdd53(low, high, half + 1);
    }
}

template <uint64_t kStep>
void streamColumnsAt(const int32_t* __restrict even, const int32_t* __restrict odd, int32_t* __restrict lastOdd,
                     int32_t* __restrict lastEven, int32_t* __restrict evenOut, int32_t* __restrict oddOut,
                     uint64_t outStep, uint32_t columns) {
    const uint64_t spacing = kStep ? kStep : outStep;
    for (uint32_t c = 0; c < columns; ++c) {
        const int32_t finishedEven =
            wrappingSubtract(even[c], floorShift(wrappingAdd(wrappingAdd(lastOdd[c], odd[c]), 2), 2));
        evenOut[c * spacing] = finishedEven;
        oddOut[c * spacing] = wrappingAdd(lastOdd[c], floorShift(wrappingAdd(lastEven[c], finishedEven), 1));
        lastOdd[c] = odd[c];
        lastEven[c] = finishedEven;
    }
}

void streamColumns53(const int32_t* even, const int32_t* odd, int32_t* lastOdd, int32_t* lastEven,
                     int32_t* evenOut, int32_t* oddOut, uint64_t outStep, uint32_t columns) {
    if (outStep == 1) {
        streamColumnsAt<1>(even, odd, lastOdd, lastEven, evenOut, oddOut, outStep, columns);
    } else if (outStep == 2) {
        streamColumnsAt<2>(even, odd, lastOdd, lastEven, evenOut, oddOut, outStep, columns);
    } else {
        streamColumnsAt<0>(even, odd, lastOdd, lastEven, evenOut, oddOut, outStep, columns);
    }
}

constexpr WaveletLoops53 kLoops53 = {gatherPairs53, liftPairs53, interleave53, streamColumns53};

}  // namespace
}  // namespace corvane
