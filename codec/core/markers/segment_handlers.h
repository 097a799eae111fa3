// Readers of the codestream's marker segments. Each gets the segment length
// (the Lxxx field), whether it stands in the main header, and the offset of the
// first byte after Lxxx; the header loop skips to the segment's end whatever a
// handler consumed.
#pragma once

#include <cstdint>

#include "core/markers/component_index.h"
#include "core/markers/header_reading.h"

namespace corvane {

struct SegmentPlace {
    uint32_t length;
    bool mainHeader;
    uint64_t offset;
};

int readSizeSegment(HeaderReading* headers, const SegmentPlace* place);
int readCodingStyleSegment(HeaderReading* headers, const SegmentPlace* place);
int readComponentCodingStyleSegment(HeaderReading* headers, const SegmentPlace* place);
int readQuantizationSegment(HeaderReading* headers, const SegmentPlace* place);
int readComponentQuantizationSegment(HeaderReading* headers, const SegmentPlace* place);
int readRegionSegment(HeaderReading* headers, const SegmentPlace* place);
int readProgressionChangeSegment(HeaderReading* headers, const SegmentPlace* place);
int readPackedMainHeadersSegment(HeaderReading* headers, const SegmentPlace* place);
int readPackedTileHeadersSegment(HeaderReading* headers, const SegmentPlace* place);
int readCommentSegment(HeaderReading* headers, const SegmentPlace* place);

int readComponentIndex(HeaderReading* headers, uint64_t offset, uint32_t* component);

// The tiles a segment applies to: every tile from the main header, the current
// one from a tile-part header.
struct TileRange {
    uint32_t first;
    uint32_t end;
};

inline TileRange tilesAddressed(const ImageGeometry* geometry, const SegmentPlace* place) {
    return place->mainHeader ? TileRange{0, geometry->tileCount}
                             : TileRange{geometry->currentTile, geometry->currentTile + 1};
}

}  // namespace corvane
