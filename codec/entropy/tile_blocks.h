// The code-blocks of a tile in rate control's visiting order: component,
// resolution from the lowest, precinct in raster order, band, block in raster
// order.
#pragma once

#include <cstdint>

#include "core/tile.h"

namespace corvane {

struct TileBlockWalk {
    Tile* tile;
    uint32_t componentCount;
    uint32_t component, resolution, precinct, band;
    uint64_t block;
};

inline TileBlockWalk startTileBlockWalk(Tile* tile, uint32_t componentCount) {
    return TileBlockWalk{tile, componentCount, 0, 0, 0, 0, 0};
}

// The next block, with its component, resolution and precinct in the walk's
// fields; null after the last.
CodeBlock* nextTileBlock(TileBlockWalk* walk);

}  // namespace corvane
