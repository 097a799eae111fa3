// Synthesis norms of the subbands and of the colour transforms' components,
// which turn quantization errors into sample-domain errors for the encoder.
#pragma once

#include <cstdint>

namespace corvane {

// Band levels 0 to 32; level 0 is the untransformed sample (LL 1, others 0).
constexpr uint32_t kSubbandNormLevels = 33;

enum SubbandNormKind : int { kNormLowLow = 0, kNormMixed = 1, kNormHighHigh = 2 };

// [0 for the 5/3 filter, 1 for 9/7][kind][band level]. The 9/7 tables hold
// twice the norm for HL and LH and four times it for HH, matching the scale of
// their high-pass coefficients.
extern const float kSubbandNorms[2][3][kSubbandNormLevels];

// [0 reversible, 1 irreversible colour transform][component 0, 1, 2].
extern const float kColourTransformNorms[2][3];

}  // namespace corvane
