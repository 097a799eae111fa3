/*
 * Writes COD and COC segments from tile and tile-component records, and supplies the comparisons
 * that decide whether a component or tile needs its own segment. Precinct bytes appear only when
 * some resolution's exponent differs from kWholeResolutionPrecinct; that one test feeds both the
 * Scod or Scoc flag and the segment length, so the two stay consistent.
 */
#include "core/markers/marker_codes.h"
#include "core/markers/segment_writers.h"

namespace corvane {
namespace {

bool definesPrecincts(const TileComponent* parameters) {
    for (uint32_t r = 0; r <= parameters->levels; ++r) {
        if (parameters->precinctExponents[r] != kWholeResolutionPrecinct) return true;
    }
    return false;
}

// SPcod or SPcoc, with the precinct bytes when there are precincts.
void putComponentStyle(SegmentSink* sink, const TileComponent* parameters) {
    sinkU8(sink, parameters->levels);
    // Exponents are written less 2: a 64-wide block with xcb 6 writes 4.
    sinkU8(sink, parameters->xcb - 2u);
    sinkU8(sink, parameters->ycb - 2u);
    sinkU8(sink, codeBlockStyleBits(&parameters->style));
    sinkU8(sink, parameters->reversible ? 1 : 0);
    if (!definesPrecincts(parameters)) return;
    // One byte per resolution, levels + 1 in all.
    for (uint32_t r = 0; r <= parameters->levels; ++r) sinkU8(sink, parameters->precinctExponents[r]);
}

}  // namespace

void codingStyleSegmentPut(SegmentSink* sink, const ImageGeometry* geometry, const Tile* tile,
                           const TileComponent* parameters, int32_t component) {
    const bool precincts = definesPrecincts(parameters);
    const uint32_t precinctBytes = precincts ? parameters->levels + 1u : 0;
    if (component == kDefaultSegment) {
        sinkU16(sink, kMarkerCod);
        // 12 counts the length field, Scod, order, 2-byte layer count, transform byte and five
        // style bytes; five levels with precincts make 18.
        sinkU16(sink, 12 + precinctBytes);
        // Scod bits: 1 precincts, 2 SOP markers, 4 EPH markers.
        sinkU8(sink, (precincts ? 1 : 0) | (tile->usesSop ? 2 : 0) | (tile->usesEph ? 4 : 0));
        sinkU8(sink, tile->progressionOrder);
        sinkU16(sink, tile->layers);
        sinkU8(sink, tile->multipleComponentTransform);
    } else {
        sinkU16(sink, kMarkerCoc);
        // 8 counts the length field, Scoc and five style bytes, plus a component index of 1 or 2
        // bytes.
        sinkU16(sink, 8 + componentIndexBytes(geometry) + precinctBytes);
        sinkComponentIndex(sink, geometry, static_cast<uint32_t>(component));
        sinkU8(sink, precincts ? 1 : 0);
    }
    putComponentStyle(sink, parameters);
}

bool codingStyleEqual(const TileComponent* parameters, const TileComponent* reference) {
    if (parameters->levels != reference->levels || parameters->xcb != reference->xcb ||
        parameters->ycb != reference->ycb || parameters->reversible != reference->reversible ||
        codeBlockStyleBits(&parameters->style) != codeBlockStyleBits(&reference->style) ||
        definesPrecincts(parameters) != definesPrecincts(reference))
        return false;
    // Levels were found equal above, so both arrays are read over the same levels + 1 entries.
    for (uint32_t r = 0; r <= parameters->levels; ++r) {
        if (parameters->precinctExponents[r] != reference->precinctExponents[r]) return false;
    }
    return true;
}

bool tileCodingStyleEqual(const Tile* tile, const Tile* reference) {
    // Only the tile-wide COD fields are compared; per-component style is left to codingStyleEqual.
    return tile->progressionOrder == reference->progressionOrder && tile->layers == reference->layers &&
           tile->multipleComponentTransform == reference->multipleComponentTransform &&
           tile->usesSop == reference->usesSop && tile->usesEph == reference->usesEph;
}

}  // namespace corvane
