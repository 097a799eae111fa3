// What the encoding pipeline writes around the coded data: the JP2 header
// boxes, the main header, each tile-part with its header and packets, and the
// end of the codestream, all through the instance's output stream.
#pragma once

#include <cstdint>

#include "core/encoder/tile_encoder.h"
#include "core/packets/packet_writer.h"

namespace corvane {

// The signature, file-type and header boxes and the codestream box's header.
int32_t writeFileHeader(EncodingSession* session);

// SOC, SIZ, QCD, QCC, COD, COC and RGN as the parameters need them.
int32_t writeMainHeader(EncodingSession* session);

// Bytes of tile `tileIndex`'s tile-part header, SOT to SOD.
uint64_t tilePartHeaderBytes(const EncodingSession* session, uint32_t tileIndex);

// Bytes that end the codestream.
uint64_t codestreamEndBytes();

// The tile's one tile-part: its header with the exact tile-part length, then
// every packet in the tile's progression order. The tile's contributions
// must have been chosen; `writing` carries the tile and a header buffer large
// enough for its largest packet header.
int32_t writeTilePart(EncodingSession* session, uint32_t tileIndex, PacketWriting* writing);

// EOC at the end of the output, and whatever the file's boxes need once the
// codestream is complete.
int32_t writeCodestreamEnd(EncodingSession* session);

}  // namespace corvane
