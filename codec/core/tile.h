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
    TileComponent* components;
};

}  // namespace corvane

namespace corvane {

struct ImageGeometry;

// Bounds and start values of tile (p, q) and of its tile-components.
void tileSetUp(Tile* tile, const ImageGeometry* geometry, uint32_t p, uint32_t q, TileComponent* components);

}  // namespace corvane
