/*
 * Writes what surrounds the coded tiles through the instance's output stream: the JP2 boxes, the
 * main header, each tile's single tile-part and the end marker. A tile-part takes two passes over
 * its packets. measureTilePackets codes every packet header only to total the bytes, so the
 * tile-part header can carry its exact length. writeTilePackets then codes and writes them, and
 * because the measuring pass restores the SOP counter, both passes number packets alike.
 */
#include "core/encoder/codestream_output.h"

#include "core/jp2/jp2_box_writer.h"
#include "core/markers/codestream_writer.h"

namespace corvane {
namespace {

// Tile-part lengths are 32-bit.
constexpr uint64_t kLargestTilePart = UINT32_MAX;

// The window of every packet of the tile: all components, resolutions and the
// one layer.
ProgressionWindow tileWindow(const ImageGeometry* geometry, const Tile* tile) {
    // The window must reach the resolutions of the component with the most levels, so the
    // resolution count is that maximum plus one.
    uint32_t levels = 0;
    for (uint32_t c = 0; c < geometry->csiz; ++c)
        if (tile->components[c].levels > levels) levels = tile->components[c].levels;
    return ProgressionWindow{tile->progressionOrder, 0, geometry->csiz, tile->layers, 0, levels + 1};
}

// Bytes of all the tile's packets, headers and bodies, coded exactly as they
// will be written; the SOP counter is left as it was.
int32_t measureTilePackets(EncodingSession* session, PacketWriting* writing, uint64_t* bytes) {
    const MemoryCallbacks* memory = &session->encoder->memory;
    const ProgressionWindow window = tileWindow(&session->geometry, writing->tile);
    // Header coding advances the SOP counter, so it is saved here and restored once measuring is
    // done.
    const uint32_t sopCounter = writing->sopCounter;
    *bytes = 0;
    int32_t status = progressionOpen(&session->geometry, memory, writing->tile, &window);
    PacketAddress packet;
    while (status == JP2_OK && progressionNext(writing->tile, &packet)) {
        uint64_t body = 0;
        // A negative return is a failure; otherwise it is the header's byte count, and body
        // receives the body's.
        const int32_t header = encodePacketHeader(writing, &packet, &body);
        if (header < 0) status = header;
        else *bytes += static_cast<uint64_t>(header) + body;
    }
    // The progression is closed even after a failure, and a coding failure is returned ahead of
    // the close status.
    const int32_t closed = progressionClose(memory, writing->tile);
    writing->sopCounter = sopCounter;
    return status != JP2_OK ? status : closed;
}

}  // namespace

int32_t writeFileHeader(EncodingSession* session) {
    return jp2HeaderWrite(session->encoder->output, &session->geometry, session->encoder->parameters->colourSpace);
}

int32_t writeMainHeader(EncodingSession* session) {
    return mainHeaderWrite(session->encoder->output, &session->geometry);
}

uint64_t tilePartHeaderBytes(const EncodingSession* session, uint32_t tileIndex) {
    return tilePartHeaderLength(&session->geometry, tileIndex);
}

uint64_t codestreamEndBytes() {
    return kCodestreamEndLength;
}

int32_t writeTilePart(EncodingSession* session, uint32_t tileIndex, PacketWriting* writing) {
    uint64_t packets = 0;
    int32_t status = measureTilePackets(session, writing, &packets);
    if (status != JP2_OK) return status;
    const uint64_t length = tilePartHeaderBytes(session, tileIndex) + packets;
    // The tile-part length field holds 32 bits, so a longer tile-part fails before any of it is
    // written.
    if (length > kLargestTilePart) return JP2_ERROR_BUFFER_FULL;
    status = tilePartHeaderWrite(session->encoder->output, &session->geometry, tileIndex, static_cast<uint32_t>(length));
    if (status != JP2_OK) return status;
    return writeTilePackets(&session->geometry, &session->encoder->memory, writing);
}

int32_t writeCodestreamEnd(EncodingSession* session) {
    int32_t status = codestreamEndWrite(session->encoder->output);
    if (status != JP2_OK || !session->encoder->parameters->isJp2File) return status;
    // The codestream box's header is the last 8 bytes before the codestream.
    return jp2FinishCodestreamBox(session->encoder->output, jp2HeaderLength(&session->geometry) - 8);
}

}  // namespace corvane
