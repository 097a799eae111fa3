// The row loops of the 9/7 synthesis compiled for AVX2; chosen at run time
// when the processor has it.
#if defined(__x86_64__)

#include <cstdint>

#include "signal/wavelet_loops.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "signal/inverse_wavelet_97_loops.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace corvane {

const WaveletLoops97 kAvx2Loops97 = kLoops97;

}  // namespace corvane

#endif
