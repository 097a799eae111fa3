// Readers of the codestream's marker segments. Each gets the segment length
// (the Lxxx field), whether it stands in the main header, and the offset of the
// first byte after Lxxx; the header loop skips to the segment's end whatever a
// handler consumed.
#pragma once

#include <cstdint>

#include "core/decoder/decoder_instance.h"

namespace corvane {

struct SegmentPlace {
    uint32_t length;
    bool mainHeader;
    uint64_t offset;
};

int readSizeSegment(DecoderInstance* decoder, const SegmentPlace* place);
int readCodingStyleSegment(DecoderInstance* decoder, const SegmentPlace* place);
int readComponentCodingStyleSegment(DecoderInstance* decoder, const SegmentPlace* place);
int readQuantizationSegment(DecoderInstance* decoder, const SegmentPlace* place);
int readComponentQuantizationSegment(DecoderInstance* decoder, const SegmentPlace* place);
int readRegionSegment(DecoderInstance* decoder, const SegmentPlace* place);
int readProgressionChangeSegment(DecoderInstance* decoder, const SegmentPlace* place);
int readPackedMainHeadersSegment(DecoderInstance* decoder, const SegmentPlace* place);
int readPackedTileHeadersSegment(DecoderInstance* decoder, const SegmentPlace* place);
int readCommentSegment(DecoderInstance* decoder, const SegmentPlace* place);

// Component indices take one byte below 257 components, two from there on.
inline uint32_t componentIndexBytes(const ImageGeometry* geometry) {
    return geometry->csiz < 257 ? 1 : 2;
}

int readComponentIndex(DecoderInstance* decoder, uint64_t offset, uint32_t* component);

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
