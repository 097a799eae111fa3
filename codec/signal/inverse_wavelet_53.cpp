// The loops of the 5/3 synthesis built for any processor, and the choice
// between them and the AVX2 build.
#include "signal/inverse_wavelet_53_loops.h"

namespace corvane {

const WaveletLoops<int32_t> kPortableSynthesis53 = kSynthesis53;

const WaveletLoops<int32_t>& synthesisLoops53() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return kAvx2Synthesis53;
#endif
    return kPortableSynthesis53;
}

}  // namespace corvane
