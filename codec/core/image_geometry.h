// The codec's picture of the image: the reference grid, its tiling and the
// tile records, shared by decoding and encoding.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"
#include "core/packed_headers.h"
#include "core/progression_changes.h"
#include "core/tile.h"
#include "entropy/context_tables.h"

namespace corvane {

constexpr uint32_t kMaxComponents = 16384;
constexpr uint32_t kMaxTiles = 65535;  // tile indices of SOT are 16-bit, 65535 excluded
constexpr uint32_t kMaxPrecision = 38;

struct ImageGeometry {
    uint32_t rsiz;
    uint32_t xsiz, ysiz;
    uint32_t xosiz, yosiz;
    uint32_t xtsiz, ytsiz;
    uint32_t xtosiz, ytosiz;
    uint32_t csiz;
    uint32_t componentCapacity;  // components the instance was sized for
    int8_t* precision;           // per component; negative for a signed component
    uint8_t* xrsiz;
    uint8_t* yrsiz;
    uint32_t tilesAcross, tilesDown, tileCount;
    Tile* tiles;
    CodecBlock tileBlock;        // all Tile records, then all TileComponent records
    uint32_t currentTile;
    PackedHeaderTable packedHeaders;        // PPM chunks
    ProgressionChanges progressionChanges;  // main-header POC entries
    Tier1ContextTables* contextTables;
    uint32_t isJp2File;

    uint32_t mainCodingStyleRead;
    uint32_t mainQuantizationRead;
    uint64_t codestreamStart;
    uint64_t firstTilePartOffset;
    uint32_t usesMultipleComponentTransform;  // any COD asked for it

    // Record memory that headers made us allocate, weighed against the stream's length
    // so that a few header bytes cannot claim gigabytes.
    uint64_t recordBytes;
    uint64_t recordBudget;
};

inline bool componentIsSigned(const ImageGeometry* geometry, uint32_t component) {
    return geometry->precision[component] < 0;
}

inline uint32_t componentPrecision(const ImageGeometry* geometry, uint32_t component) {
    int value = geometry->precision[component];
    return static_cast<uint32_t>(value < 0 ? -value : value);
}

// Tiles, tile-components and their bounds, once SIZ has filled the grid values;
// the tile grid must already have been checked.
int geometryBuildTiles(ImageGeometry* geometry, const MemoryCallbacks* memory);

// (Re)builds the partition of a tile-component from its current parameters.
int geometryBuildPartition(ImageGeometry* geometry, const MemoryCallbacks* memory, Tile* tile,
                           TileComponent* component);

// Releases everything the geometry owns: partitions, per-tile tables, the tile
// array and the main-header tables. Stops at the first failing release.
int geometryRelease(ImageGeometry* geometry, const MemoryCallbacks* memory);

// Largest tile width actually present, which bounds every line buffer.
uint32_t geometryWidestTile(const ImageGeometry* geometry);

}  // namespace corvane
