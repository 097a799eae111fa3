// The loops of the 5/3 synthesis built for any processor.
#include "signal/inverse_wavelet_53_loops.h"

namespace corvane {

const WaveletLoops<int32_t> kPortableSynthesis53 = kSynthesis53;

}  // namespace corvane
