// Reading the packets of a tile-part: headers are decoded where they lie, and
// for every code-block and layer only the place and length of its bytes is
// recorded; the bytes themselves are fetched when the tile is decoded.
#pragma once

#include <cstdint>

#include "core/decoder/decoder_instance.h"
#include "core/markers/header_parser.h"

namespace corvane {

// Where the packets of the tile-part just parsed come from and where they end.
int preparePacketPositions(DecoderInstance* decoder, Tile* tile, const TilePart* part);

// Reads the tile-part's packets in the tile's progression, window after window,
// until the tile-part's data ends or every window is done.
int readTilePartPackets(DecoderInstance* decoder, Tile* tile);

// Whether every packet of the tile (every precinct and layer) has been read.
bool tilePacketsAllRead(const Tile* tile, uint32_t componentCount);

// The largest number of decomposition levels of any tile-component.
uint32_t largestLevelCount(const ImageGeometry* geometry);

}  // namespace corvane
