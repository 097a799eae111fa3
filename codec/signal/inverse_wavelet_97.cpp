// The loops of the 9/7 synthesis built for any processor, and the choice
// between them and the AVX2 build.
#include "signal/inverse_wavelet_97_loops.h"

namespace corvane {

const WaveletLoops<float> kPortableSynthesis97 = kSynthesis97;

const WaveletLoops<float>& synthesisLoops97() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return kAvx2Synthesis97;
#endif
    return kPortableSynthesis97;
}

}  // namespace corvane
