#include "core/markers/segment_handlers.h"

namespace corvane {
namespace {

int recordChunk(DecoderInstance* decoder, const SegmentPlace* place, PackedHeaderTable* table) {
    uint32_t index;
    int status = readU8(decoder->reader, place->offset, &index);
    if (status != JP2_OK) return status;
    return packedHeadersRecord(table, &decoder->memory, index, static_cast<uint32_t>(place->offset + 1),
                               place->length - 3);
}

}  // namespace

int readPackedMainHeadersSegment(DecoderInstance* decoder, const SegmentPlace* place) {
    if (place->length < 7) return JP2_ERROR_MALFORMED;
    return recordChunk(decoder, place, &decoder->geometry->packedHeaders);
}

int readPackedTileHeadersSegment(DecoderInstance* decoder, const SegmentPlace* place) {
    if (place->length < 4) return JP2_ERROR_MALFORMED;
    ImageGeometry* geometry = decoder->geometry;
    return recordChunk(decoder, place, &geometry->tiles[geometry->currentTile].packedHeaders);
}

}  // namespace corvane
