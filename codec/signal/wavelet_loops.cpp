// The choice between the builds of each wavelet loop table: AVX2 where the
// processor has it.
#include "signal/wavelet_loops.h"

namespace corvane {
namespace {

// Picks the AVX2 table only on an x86-64 build running on a processor that reports AVX2, and the
// portable one otherwise. On other targets the check is compiled out, so the null AVX2 pointer is
// never dereferenced.
template <typename T>
const WaveletLoops<T>& suited(const WaveletLoops<T>& portable, const WaveletLoops<T>* avx2) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return *avx2;
#endif
    return portable;
}

#if defined(__x86_64__)
// Index 0 holds the synthesis build and index 1 the analysis build, as the accessors below expect.
const WaveletLoops<float>* const kAvx2Builds97[2] = {&kAvx2Synthesis97, &kAvx2Analysis97};
const WaveletLoops<int32_t>* const kAvx2Builds53[2] = {&kAvx2Synthesis53, &kAvx2Analysis53};
#else
const WaveletLoops<float>* const kAvx2Builds97[2] = {nullptr, nullptr};
const WaveletLoops<int32_t>* const kAvx2Builds53[2] = {nullptr, nullptr};
#endif

}  // namespace

const WaveletLoops<float>& synthesisLoops97() {
    return suited(kPortableSynthesis97, kAvx2Builds97[0]);
}

const WaveletLoops<int32_t>& synthesisLoops53() {
    return suited(kPortableSynthesis53, kAvx2Builds53[0]);
}

const WaveletLoops<float>& analysisLoops97() {
    return suited(kPortableAnalysis97, kAvx2Builds97[1]);
}

const WaveletLoops<int32_t>& analysisLoops53() {
    return suited(kPortableAnalysis53, kAvx2Builds53[1]);
}

}  // namespace corvane
