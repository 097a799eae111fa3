// The loops of the 9/7 synthesis built for any processor.
#include "signal/inverse_wavelet_97_loops.h"

namespace corvane {

const WaveletLoops<float> kPortableSynthesis97 = kSynthesis97;

}  // namespace corvane
