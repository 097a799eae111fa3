#include "core/markers/codestream_writer.h"
#include "core/markers/marker_codes.h"
#include "core/markers/segment_writers.h"

namespace corvane {
namespace {

constexpr uint32_t kSotSegmentLength = 10;

// Each component's quantisation, then coding style, is written where the
// decoder would otherwise take something else: a default segment when
// component 0 differs from tile 0's, and a component segment wherever a
// component differs from what the default segment (this header's, else the
// main header's) left it with.
void putQuantization(SegmentSink* sink, const ImageGeometry* geometry, const Tile* tile) {
    const Tile* first = &geometry->tiles[0];
    const bool ownDefault = !quantizationInherits(&tile->components[0], &first->components[0]);
    if (ownDefault) quantizationSegmentPut(sink, geometry, &tile->components[0], kDefaultSegment);
    for (uint32_t c = 1; c < geometry->csiz; ++c) {
        const TileComponent* reference = ownDefault ? &tile->components[0] : &first->components[c];
        if (!quantizationInherits(&tile->components[c], reference))
            quantizationSegmentPut(sink, geometry, &tile->components[c], static_cast<int32_t>(c));
    }
}

void putCodingStyle(SegmentSink* sink, const ImageGeometry* geometry, const Tile* tile) {
    const Tile* first = &geometry->tiles[0];
    const bool ownDefault = !tileCodingStyleEqual(tile, first) ||
                            !codingStyleEqual(&tile->components[0], &first->components[0]);
    if (ownDefault) codingStyleSegmentPut(sink, geometry, tile, &tile->components[0], kDefaultSegment);
    for (uint32_t c = 1; c < geometry->csiz; ++c) {
        const TileComponent* reference = ownDefault ? &tile->components[0] : &first->components[c];
        if (!codingStyleEqual(&tile->components[c], reference))
            codingStyleSegmentPut(sink, geometry, tile, &tile->components[c], static_cast<int32_t>(c));
    }
}

// The main header gives tile 0's region shifts to every tile.
void putRegions(SegmentSink* sink, const ImageGeometry* geometry, const Tile* tile) {
    const Tile* first = &geometry->tiles[0];
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        if (tile->components[c].roiShift != first->components[c].roiShift)
            regionSegmentPut(sink, geometry, c, tile->components[c].roiShift);
    }
}

void putTilePartHeader(SegmentSink* sink, const ImageGeometry* geometry, uint32_t tileIndex,
                       uint32_t tilePartLength) {
    const Tile* tile = &geometry->tiles[tileIndex];
    sinkU16(sink, kMarkerSot);
    sinkU16(sink, kSotSegmentLength);
    sinkU16(sink, tileIndex);
    sinkU32(sink, tilePartLength);
    sinkU8(sink, 0);  // tile-part index
    sinkU8(sink, 1);  // tile-parts of the tile
    putQuantization(sink, geometry, tile);
    putCodingStyle(sink, geometry, tile);
    putRegions(sink, geometry, tile);
    sinkU16(sink, kMarkerSod);
}

}  // namespace

int32_t tilePartHeaderWrite(EncoderOutputStream* stream, const ImageGeometry* geometry, uint32_t tileIndex,
                            uint32_t tilePartLength) {
    SegmentSink sink = segmentSinkTo(stream);
    putTilePartHeader(&sink, geometry, tileIndex, tilePartLength);
    return sink.status;
}

uint64_t tilePartHeaderLength(const ImageGeometry* geometry, uint32_t tileIndex) {
    SegmentSink sink = segmentSinkTo(nullptr);
    putTilePartHeader(&sink, geometry, tileIndex, 0);
    return sink.length;
}

}  // namespace corvane
