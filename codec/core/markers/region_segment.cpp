/*
 * Reads an RGN segment into the region shift of one component in every addressed tile.
 */
#include "core/markers/segment_handlers.h"

namespace corvane {

int readRegionSegment(HeaderReading* headers, const SegmentPlace* place) {
    ImageGeometry* geometry = headers->geometry;
    StreamReader* reader = headers->reader;
    if (place->length != 5 && place->length != 6) return JP2_ERROR_MALFORMED;
    // The index width follows from the length, not from componentIndexBytes: 5 means a one-byte
    // index, 6 a two-byte one.
    uint32_t indexBytes = place->length - 4;
    uint32_t componentIndex, method, shift;
    int status = indexBytes == 1 ? readU8(reader, place->offset, &componentIndex)
                                 : readU16(reader, place->offset, &componentIndex);
    if (status == JP2_OK) status = readU8(reader, place->offset + indexBytes, &method);
    if (status == JP2_OK) status = readU8(reader, place->offset + indexBytes + 1, &shift);
    if (status != JP2_OK) return status;
    if (componentIndex >= geometry->csiz) return JP2_ERROR_MALFORMED;
    // Only method 0 is accepted, the method regionSegmentPut writes.
    if (method != 0) return JP2_ERROR_UNSUPPORTED;
    TileRange range = tilesAddressed(geometry, place);
    for (uint32_t t = range.first; t < range.end; ++t)
        geometry->tiles[t].components[componentIndex].roiShift = static_cast<uint8_t>(shift);
    return JP2_OK;
}

}  // namespace corvane
