// Walking the bands of a tile-component's partition, shared by the decoder's
// and the encoder's step set-up.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/tile_component.h"
#include "signal/wavelet_level.h"

namespace corvane {

// Index of band k (0 HL, 1 LH, 2 HH; 0 for the LL band of resolution 0) of
// resolution r among the component's exponents and mantissas.
inline uint32_t bandIndex(uint32_t resolution, uint32_t k) {
    return resolution == 0 ? 0 : 1 + 3 * (resolution - 1) + k;
}

// Calls visit(r, k) once per band of the component, then part(r, k, band part)
// for each part of that band in every precinct.
template <typename Visit, typename Part>
void forEachBand(TileComponent* component, Visit visit, Part part) {
    if (!component->resolutions) return;
    const uint32_t levels = component->levels < kMaxSynthesisLevels ? component->levels : kMaxSynthesisLevels;
    for (uint32_t r = 0; r <= levels; ++r) {
        Resolution& resolution = component->resolutions[r];
        const uint32_t bands = r == 0 ? 1 : 3;
        const uint64_t precincts = uint64_t{resolution.precinctsAcross} * resolution.precinctsDown;
        for (uint32_t k = 0; k < bands && k < resolution.bandCount; ++k) {
            visit(r, k);
            for (uint64_t p = 0; p < precincts && resolution.precincts; ++p) {
                if (resolution.precincts[p].bands) part(r, k, &resolution.precincts[p].bands[k]);
            }
        }
    }
}

// The gain of band k of resolution r in a step: 1 for LL, 2 for HL and LH,
// 4 for HH.
inline float bandGain(uint32_t r, uint32_t k) {
    return r == 0 ? 1.0f : (k == 2 ? 4.0f : 2.0f);
}

// The step of band k of resolution r at the fixed-point scale:
// (1 + mantissa / 2^11) * 2^(32 - G - exponent), doubled for HL and LH and
// doubled again for HH. Every factor is a power of two or has 12 significant
// bits, so the single-precision result is exact.
inline float scaledStep(uint32_t exponent, uint32_t mantissa, uint32_t guardBits, uint32_t r, uint32_t k) {
    const int64_t power = int64_t{32} - guardBits - exponent;
    const int32_t clamped = power < -200 ? -200 : static_cast<int32_t>(power);
    return std::ldexp(1.0f + static_cast<float>(mantissa & 0x7FF) / 2048.0f, clamped) * bandGain(r, k);
}

// Magnitude bit-planes G + exponent - 1, never below 0.
inline uint32_t bandBitPlanes(uint32_t exponent, uint32_t guardBits) {
    const int64_t planes = int64_t{guardBits} + exponent - 1;
    return planes < 0 ? 0 : static_cast<uint32_t>(planes > UINT32_MAX ? UINT32_MAX : planes);
}

}  // namespace corvane
