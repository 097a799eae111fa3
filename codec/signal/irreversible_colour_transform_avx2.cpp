// The forward irreversible colour transform's loop compiled for AVX2; chosen
// at run time when the processor has it.
#if defined(__x86_64__)

#include <cmath>
#include <cstdint>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "signal/colour_transform_loops.h"

namespace corvane {

void forwardIrreversibleColourTransformAvx2(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count) {
    forwardIrreversibleColourLoop(c0, c1, c2, count);
}

}  // namespace corvane

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
