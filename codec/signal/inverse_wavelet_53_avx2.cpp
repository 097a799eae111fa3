// The row and column loops of the 5/3 synthesis compiled for AVX2; chosen at run time
// when the processor has it.
#if defined(__x86_64__)

#include <algorithm>
#include <cstdint>

// Included ahead of the target switch, so that their inline functions are
// compiled for any processor here as everywhere else; emitted under AVX2, a
// copy could be the one the linker keeps for all callers.
#include "signal/wavelet_level.h"
#include "signal/wavelet_loops.h"
#include "signal/wrapping_arithmetic.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "signal/inverse_wavelet_53_loops.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace corvane {

const WaveletLoops<int32_t> kAvx2Synthesis53 = kSynthesis53;

}  // namespace corvane

#endif
