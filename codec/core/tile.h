// A tile: its tile-level coding parameters, progression changes, packed packet
// headers and tile-components.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"
#include "core/packed_headers.h"
#include "core/progression_changes.h"
#include "core/tile_component.h"

namespace corvane {

enum ProgressionOrder : uint8_t {
    kProgressionLrcp = 0,
    kProgressionRlcp = 1,
    kProgressionRpcl = 2,
    kProgressionPcrl = 3,
    kProgressionCprl = 4,
};

// Where a tile's packets come from: the headers either lie in the stream before
// each body or in packed PPM/PPT chunks, read as one logical sequence.
enum PacketHeaderSource : uint8_t {
    kHeadersInStream = 0,
    kHeadersInTileChunks = 1,  // PPT
    kHeadersInMainChunks = 2,  // PPM
};

struct PacketPositions {
    uint8_t headerSource;
    uint8_t runsToEnd;        // Psot 0: the tile-part ends with the stream (or at EOC)
    uint64_t headerPosition;  // stream offset, or logical offset in the chunk sequence
    uint64_t headerEnd;       // end of this tile-part's header bytes
    uint64_t bodyPosition;    // stream offset of the next packet body
    uint64_t bodyEnd;         // end of this tile-part's data
};

// One precinct to visit in a position-driven progression.
struct PrecinctVisit {
    uint32_t component;
    uint32_t resolution;
    uint32_t precinct;
    uint32_t y;
    uint32_t x;
};

// The window of a progression (from a POC entry, or the whole tile) and where the
// progression stands in it, so that the next tile-part resumes where the last stopped.
struct ProgressionCursor {
    uint32_t order;
    uint32_t componentStart, componentEnd;
    uint32_t layerEnd;
    uint32_t resolutionStart, resolutionEnd;
    uint32_t active;          // a window is open
    uint32_t started;         // the counters hold the last packet visited
    uint32_t counters[4];
    PrecinctVisit* visits;    // position-driven orders: the precincts in visiting order
    uint64_t visitCount;
    CodecBlock visitBlock;
};

struct Tile {
    uint8_t codingStylePrecedence;
    uint8_t progressionOrder;
    uint16_t layers;
    uint8_t multipleComponentTransform;
    uint8_t usesSop;
    uint8_t usesEph;
    uint32_t tx0, ty0, tx1, ty1;
    uint32_t byteTotal;
    ProgressionChanges progressionChanges;  // this tile's own, read from its tile-part headers
    uint32_t nextProgressionChange;         // over the tile's own, then the main header's
    PackedHeaderTable packedHeaders;        // PPT chunks
    uint32_t tilePartsRead;
    uint32_t packetsDone;                   // every window of the tile has been read
    PacketPositions positions;
    ProgressionCursor cursor;
    TileComponent* components;
    uint32_t componentCount;
};

}  // namespace corvane

namespace corvane {

struct ImageGeometry;

// Bounds of tile (p, q) on the reference grid.
void tileBounds(const ImageGeometry* geometry, uint32_t p, uint32_t q, Tile* tile);

// Bounds of a tile-component of the tile, from its component's sampling factors.
void tileComponentBounds(const Tile* tile, uint32_t xrsiz, uint32_t yrsiz, TileComponent* component);

// Bounds and start values of tile (p, q) and of its tile-components.
void tileSetUp(Tile* tile, const ImageGeometry* geometry, uint32_t p, uint32_t q, TileComponent* components);

}  // namespace corvane
