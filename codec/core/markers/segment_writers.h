// The marker segment writers behind the main and tile-part header writers,
// one family per file, and the comparisons that decide which segments a
// header can leave out.
#pragma once

#include <cstdint>

#include "core/image_geometry.h"
#include "core/markers/component_index.h"
#include "core/markers/segment_sink.h"

namespace corvane {

constexpr int32_t kDefaultSegment = -1;  // QCD or COD rather than QCC or COC

void sizeSegmentPut(SegmentSink* sink, const ImageGeometry* geometry);

// QCD with `component` kDefaultSegment, else QCC of that component.
void quantizationSegmentPut(SegmentSink* sink, const ImageGeometry* geometry, const TileComponent* parameters,
                            int32_t component);
// Whether `parameters` may go without a segment of its own because the
// decoder takes `reference`'s values for it: only without quantisation, when
// every band's exponent agrees.
bool quantizationInherits(const TileComponent* parameters, const TileComponent* reference);

// COD with `component` kDefaultSegment (tile-level fields from `tile`), else COC.
void codingStyleSegmentPut(SegmentSink* sink, const ImageGeometry* geometry, const Tile* tile,
                           const TileComponent* parameters, int32_t component);
// Whether the component-level coding style (levels, code-blocks, filter,
// precincts) of the two agrees.
bool codingStyleEqual(const TileComponent* parameters, const TileComponent* reference);
// Whether the tile-level fields of a COD agree.
bool tileCodingStyleEqual(const Tile* tile, const Tile* reference);

void regionSegmentPut(SegmentSink* sink, const ImageGeometry* geometry, uint32_t component, uint32_t shift);

inline void sinkComponentIndex(SegmentSink* sink, const ImageGeometry* geometry, uint32_t component) {
    if (componentIndexBytes(geometry) == 1) sinkU8(sink, component);
    else sinkU16(sink, component);
}

}  // namespace corvane
