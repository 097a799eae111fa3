/*
 * Writes QCD and QCC segments and decides when a component can go without its own QCC.
 */
#include "core/markers/marker_codes.h"
#include "core/markers/segment_writers.h"

namespace corvane {
namespace {

uint32_t bandCount(const TileComponent* parameters) {
    // Derived quantisation sends one band; other styles send 3 per level plus one, so 5 levels
    // give 16.
    return parameters->quantizationStyle == kQuantizationScalarDerived ? 1 : 3 * parameters->levels + 1;
}

}  // namespace

void quantizationSegmentPut(SegmentSink* sink, const ImageGeometry* geometry, const TileComponent* parameters,
                            int32_t component) {
    const bool perComponent = component != kDefaultSegment;
    const uint32_t bands = bandCount(parameters);
    const bool bytes = parameters->quantizationStyle == kQuantizationNone;
    const uint32_t indexBytes = perComponent ? componentIndexBytes(geometry) : 0;
    sinkU16(sink, perComponent ? kMarkerQcc : kMarkerQcd);
    // The length counts Lqcx, Sqcx and any component index: an expounded QCD with 5 levels gives 3
    // + 16 * 2 = 35.
    sinkU16(sink, 3 + indexBytes + bands * (bytes ? 1 : 2));
    if (perComponent) sinkComponentIndex(sink, geometry, static_cast<uint32_t>(component));
    // Guard bits go from bit 5 upward and the style sits in the low five bits, the layout
    // readQuantization unpacks.
    sinkU8(sink, uint32_t{parameters->guardBits} << 5 | parameters->quantizationStyle);
    for (uint32_t b = 0; b < bands; ++b) {
        // One-byte values carry the exponent above three low zero bits; 16-bit values carry it
        // above an 11-bit mantissa.
        if (bytes) sinkU8(sink, parameters->exponents[b] << 3);
        else sinkU16(sink, parameters->exponents[b] << 11 | (parameters->mantissas[b] & 0x7FF));
    }
}

bool quantizationInherits(const TileComponent* parameters, const TileComponent* reference) {
    if (parameters->quantizationStyle != kQuantizationNone || reference->quantizationStyle != kQuantizationNone ||
        parameters->guardBits != reference->guardBits || parameters->levels != reference->levels)
        return false;
    for (uint32_t b = 0; b < bandCount(parameters); ++b) {
        if (parameters->exponents[b] != reference->exponents[b]) return false;
    }
    return true;
}

}  // namespace corvane
