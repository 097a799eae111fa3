// Reading the packets of a tile-part: headers are decoded where they lie, and
// for every code-block and layer only the place and length of its bytes is
// recorded; the bytes themselves are fetched when the tile is decoded.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"
#include "core/image_geometry.h"
#include "core/markers/tile_part.h"
#include "core/stream_reader.h"

namespace corvane {

// What reading packets works on: the stream they lie in, the image records that
// receive where every code-block's bytes are, and the memory for progressions.
struct PacketReading {
    StreamReader* reader;
    ImageGeometry* geometry;
    MemoryCallbacks memory;
    uint32_t streamCutShort;  // set when a packet's header or body ran past the stream's end
};

// Where the packets of the tile-part just parsed come from and where they end.
int preparePacketPositions(PacketReading* reading, Tile* tile, const TilePart* part);

// Reads the tile-part's packets in the tile's progression, window after window,
// until the tile-part's data ends or every window is done.
int readTilePartPackets(PacketReading* reading, Tile* tile);

// Whether every packet of the tile (every precinct and layer) has been read.
bool tilePacketsAllRead(const Tile* tile, uint32_t componentCount);

// The largest number of decomposition levels of any tile-component.
uint32_t largestLevelCount(const ImageGeometry* geometry);

}  // namespace corvane
