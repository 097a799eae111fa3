// Decoding a whole image: first every tile-part header and packet header is
// read and each code-block's bytes are located; then tile after tile the bytes
// are fetched, decoded, transformed and delivered line by line.
#include "core/decoder/tile_work.h"
#include "core/decoder/decoder_headers.h"
#include "core/markers/marker_codes.h"
#include "core/packets/packet_reader.h"

namespace corvane {
namespace {

// SOT: the marker, Lsot and the ten bytes it counts.
constexpr uint64_t kSotSegmentBytes = 12;

// A stream cut short, even inside an SOT segment, ends the pass like EOC: what
// has arrived is decoded.
int readTileParts(DecoderInstance* decoder, PacketReading* reading) {
    ImageGeometry* geometry = decoder->geometry;
    uint64_t length = streamLength(decoder->reader);
    uint64_t offset = geometry->firstTilePartOffset;
    while (offset + kSotSegmentBytes <= length) {
        TilePart part;
        int status = parseTilePartHeader(decoder, offset, &part);
        if (status != JP2_OK) return status;
        Tile* tile = &geometry->tiles[part.tile];
        if ((status = preparePacketPositions(reading, tile, &part)) != JP2_OK) return status;
        if ((status = readTilePartPackets(reading, tile)) != JP2_OK) return status;
        if (part.nextTilePart == 0 || part.nextTilePart + 2 > length) return JP2_OK;
        if (part.nextTilePart <= offset) return JP2_ERROR_MALFORMED;
        uint32_t marker;
        if ((status = readU16(decoder->reader, part.nextTilePart, &marker)) != JP2_OK) return status;
        if (marker == kMarkerEoc) return JP2_OK;
        if (marker != kMarkerSot) return JP2_ERROR_MALFORMED;
        offset = part.nextTilePart;
    }
    return JP2_OK;
}

// A stream cut short shows as packets that never arrived, besides those cut
// inside (noted while they were read).
int readAllTileParts(DecoderInstance* decoder) {
    PacketReading reading{decoder->reader, decoder->geometry, decoder->memory, 0};
    int status = readTileParts(decoder, &reading);
    if (reading.streamCutShort) decoder->streamCutShort = 1;
    const ImageGeometry* geometry = decoder->geometry;
    for (uint32_t t = 0; status == JP2_OK && t < geometry->tileCount; ++t) {
        if (!tilePacketsAllRead(&geometry->tiles[t], geometry->csiz)) decoder->streamCutShort = 1;
    }
    return status;
}

// The packed output line and the zoomed samples, for the widest tile.
int allocateScalingBuffers(DecoderInstance* decoder) {
    uint64_t samples = uint64_t{geometryWidestTile(decoder->geometry)} * decoder->scaling->zoom;
    return allocateBlock(&decoder->memory, samples * 4 * 2, &decoder->scaling->buffers);
}

int decodeTile(DecoderInstance* decoder, Tile* tile, BlockDecodingScratch* scratch) {
    TileWork work;
    int status = tileWorkAllocate(decoder, &work);
    if (status == JP2_OK) status = gatherTileBytes(decoder, tile, &work);
    if (status == JP2_OK) status = reconstructTile(decoder, tile, &work, scratch);
    if (status == JP2_OK) status = deliverTile(decoder, tile, &work);
    int released = tileWorkRelease(decoder, &work);
    return status != JP2_OK ? status : released;
}

int decodeTiles(DecoderInstance* decoder) {
    BlockDecodingScratch scratch;
    int status = blockScratchAllocate(decoder, &scratch);
    for (uint32_t t = 0; status == JP2_OK && t < decoder->geometry->tileCount; ++t)
        status = decodeTile(decoder, &decoder->geometry->tiles[t], &scratch);
    int released = scratch.block.raw ? releaseBlock(&decoder->memory, &scratch.block) : JP2_OK;
    return status != JP2_OK ? status : released;
}

}  // namespace

int decoderDecodeImage(DecoderInstance* decoder) {
    if (decoder->imageDecoded) return JP2_ERROR_BAD_HANDLE;
    decoder->imageDecoded = 1;
    if (!decoder->outputCallback->write) return JP2_ERROR_NO_WRITE_CALLBACK;
    int status = allocateScalingBuffers(decoder);
    if (status == JP2_OK) status = readAllTileParts(decoder);
    if (status == JP2_OK) status = decodeTiles(decoder);
    int released = releaseBlock(&decoder->memory, &decoder->scaling->buffers);
    return status != JP2_OK ? status : released;
}

}  // namespace corvane

extern "C" JP2_Error JP2_Decompress_Image(JP2_Decompress_Handle handle) {
    if (!corvane::decoderIsValid(handle) || !handle->geometry->tiles)
        return JP2_ERROR_BAD_HANDLE;
    return corvane::decoderDecodeImage(handle);
}
