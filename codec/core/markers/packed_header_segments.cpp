/*
 * Records PPM payloads in the image-wide packed-header table and PPT payloads in the current
 * tile's table.
 */
#include "core/markers/segment_handlers.h"

namespace corvane {
namespace {

int recordChunk(HeaderReading* headers, const SegmentPlace* place, PackedHeaderTable* table) {
    uint32_t index;
    int status = readU8(headers->reader, place->offset, &index);
    if (status != JP2_OK) return status;
    // The first payload byte is the chunk index; the rest, Lxxx minus its own two bytes and the
    // index byte, is recorded by offset and length.
    return packedHeadersRecord(table, headers->memory, index, static_cast<uint32_t>(place->offset + 1),
                               place->length - 3);
}

}  // namespace

int readPackedMainHeadersSegment(HeaderReading* headers, const SegmentPlace* place) {
    if (place->length < 7) return JP2_ERROR_MALFORMED;
    return recordChunk(headers, place, &headers->geometry->packedHeaders);
}

int readPackedTileHeadersSegment(HeaderReading* headers, const SegmentPlace* place) {
    if (place->length < 4) return JP2_ERROR_MALFORMED;
    ImageGeometry* geometry = headers->geometry;
    return recordChunk(headers, place, &geometry->tiles[geometry->currentTile].packedHeaders);
}

}  // namespace corvane
