/*
 * Inverse and forward irreversible colour transforms, in place over three arrays of `count`
 * samples; the inverse works in double precision, and the forward runs
 * forwardIrreversibleColourLoop in its AVX2 build when the processor has AVX2.
 */
#include <cmath>

#include "signal/colour_transform_loops.h"
#include "signal/component_transform.h"

namespace corvane {

#if defined(__x86_64__)
void forwardIrreversibleColourTransformAvx2(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count);
#endif

void inverseIrreversibleColourTransform(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        // All three inputs are read before any write, so each output can go back into its own
        // array.
        const double y = c0[i], u = c1[i], v = c2[i];
        c0[i] = saturatingInt32((y + 0.5) - 0.00001 * u + 1.402 * v);
        c1[i] = saturatingInt32((y + 0.5) - 0.34413 * u - 0.71414 * v);
        c2[i] = saturatingInt32(y + (1.772 * u + 0.00004 * v) + 0.5);
    }
}

void forwardIrreversibleColourTransform(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return forwardIrreversibleColourTransformAvx2(c0, c1, c2, count);
#endif
    forwardIrreversibleColourLoop(c0, c1, c2, count);
}

}  // namespace corvane
