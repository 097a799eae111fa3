// The five progression orders: the order in which the packets of a tile's
// window (components, layers, resolutions) follow each other.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"
#include "core/image_geometry.h"

namespace corvane {

struct PacketAddress {
    uint32_t component;
    uint32_t resolution;
    uint32_t precinct;
    uint32_t layer;
};

struct ProgressionWindow {
    uint32_t order;
    uint32_t componentStart, componentEnd;
    uint32_t layerEnd;
    uint32_t resolutionStart, resolutionEnd;
};

// Opens `window` on the tile's cursor, clamped to the tile. Position-driven
// orders list the window's precincts in visiting order, in memory from `memory`.
int progressionOpen(const ImageGeometry* geometry, const MemoryCallbacks* memory, Tile* tile,
                    const ProgressionWindow* window);

// The packet after the last one returned; 0 when the window is exhausted.
int progressionNext(Tile* tile, PacketAddress* packet);

int progressionClose(const MemoryCallbacks* memory, Tile* tile);

}  // namespace corvane
