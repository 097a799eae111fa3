// The row loops of the two synthesis paths, as tables of functions: one build
// for any processor and, on x86-64, one for AVX2, chosen at run time. Both
// builds evaluate every step the same way and give the same results.
#pragma once

#include <cstdint>

namespace corvane {

struct WaveletLoops97 {
    // low[k] = K * source[2k * step], high[k] = source[(2k + 1) * step] / K,
    // with room for 2 * pairs floats in `packed` to work in.
    void (*gatherPairs)(const float* source, uint64_t step, uint32_t pairs, float* low, float* high, float* packed);
    // The three lifting steps after the scaling, over the pairs of an extended
    // row; each leaves the pairs at either end, which lack a neighbour, behind.
    void (*liftPairs)(float* low, float* high, uint32_t pairs);
    // The last lifting step, interleaving the row's `count` outputs; pair 2 is
    // the first pair holding a sample of the row, whose first sample is odd
    // when `parity` is 1.
    void (*interleave)(const float* low, const float* high, uint32_t count, uint32_t parity, float* out);
    // The column kernel: the next even and odd row in, all lifting steps run
    // with four values of state per column, the even row two places back and
    // the odd row three places back out, `outStep` apart.
    void (*streamColumns)(const float* even, const float* odd, float* const* state, float* evenOut, float* oddOut,
                          uint64_t outStep, uint32_t columns);
};

extern const WaveletLoops97 kPortableLoops97;
#if defined(__x86_64__)
extern const WaveletLoops97 kAvx2Loops97;
#endif

struct WaveletLoops53 {
    // low[k] = source[2k * step], high[k] = source[(2k + 1) * step], with
    // room for 2 * pairs words in `packed` to work in.
    void (*gatherPairs)(const int32_t* source, uint64_t step, uint32_t pairs, int32_t* low, int32_t* high,
                        int32_t* packed);
    // The even lifting step over the pairs of an extended row, but the first.
    void (*liftPairs)(int32_t* low, const int32_t* high, uint32_t pairs);
    // The odd lifting step, interleaving the row's `count` outputs; pair 1 is
    // the first pair holding a sample of the row, whose first sample is odd
    // when `parity` is 1.
    void (*interleave)(const int32_t* low, const int32_t* high, uint32_t count, uint32_t parity, int32_t* out);
    // The column kernel: the next even and odd row in, both lifting steps run
    // with two values of state per column, the even row in place of its input
    // and the odd row before it out, `outStep` apart.
    void (*streamColumns)(const int32_t* even, const int32_t* odd, int32_t* lastOdd, int32_t* lastEven,
                          int32_t* evenOut, int32_t* oddOut, uint64_t outStep, uint32_t columns);
};

extern const WaveletLoops53 kPortableLoops53;
#if defined(__x86_64__)
extern const WaveletLoops53 kAvx2Loops53;
#endif

}  // namespace corvane
