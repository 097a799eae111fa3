/*
 * Gives every band part of a component its decoding bit-plane count and step scale. forEachBand
 * calls visit once per band, which fills the shared step and bitPlanes locals. It then calls part
 * for each precinct's part of that band, which copies those two values, so each part relies on its
 * band's visit having run first.
 */
#include "signal/band_parts.h"
#include "signal/quantization.h"

namespace corvane {

void setUpDecoderSteps(TileComponent* component) {
    const uint32_t guardBits = component->guardBits;
    uint32_t bitPlanes = 0;
    float step = 1.0f;
    auto visit = [&](uint32_t r, uint32_t k) {
        const uint32_t b = bandIndex(r, k);
        if (component->quantizationStyle == kQuantizationScalarDerived && r > 0) {
            // A damaged header can give band 0 too small an exponent for the
            // levels; the exponent then stops at 0.
            const int64_t derived = int64_t{component->exponents[0]} - r + 1;
            // With derived quantization, exponents[0] = 10 gives resolution 3 the exponent 8,
            // shared by all three of its bands.
            component->exponents[b] = derived < 0 ? 0 : static_cast<uint32_t>(derived);
            component->mantissas[b] = component->mantissas[0];
        }
        const uint32_t exponent = component->exponents[b];
        step = component->quantizationStyle == kQuantizationNone
                   ? 1.0f
                   : scaledStep(exponent, component->mantissas[b], guardBits, r, k);
        bitPlanes = bandBitPlanes(exponent, guardBits);
    };
    auto part = [&](uint32_t, uint32_t, PrecinctBand* band) {
        band->bitPlanes = bitPlanes;
        band->stepScale = step;
    };
    forEachBand(component, visit, part);
}

}  // namespace corvane
