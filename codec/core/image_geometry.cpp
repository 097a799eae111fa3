/*
 * Builds and releases the tile records that hang off the image geometry, charging every allocation
 * against recordBudget through recordBytes. Each allocation is laid out in two passes: a cursor
 * with no base first measures the arrays, the block of that size is allocated, and the same layout
 * calls are repeated on the block to place them. geometryBuildTiles must come first, since
 * partitions, release and the widest-tile query all walk the tile array it lays out.
 */
#include "core/image_geometry.h"

#include "core/grid_arithmetic.h"

namespace corvane {
namespace {

bool withinBudget(const ImageGeometry* geometry, uint64_t bytes) {
    // The first test keeps recordBudget - bytes from wrapping; with a budget of 100 and 60 already
    // recorded, 50 more bytes fail because 60 > 50.
    return bytes <= geometry->recordBudget && geometry->recordBytes <= geometry->recordBudget - bytes;
}

}  // namespace

int geometryBuildTiles(ImageGeometry* geometry, const MemoryCallbacks* memory) {
    // Counts use 64-bit ceiling division, so 1000 samples from tile offset 0 in 256-wide tiles
    // give 4 columns; the subtraction relies on xtosiz not exceeding xsiz.
    uint64_t across = ceilDivide(uint64_t{geometry->xsiz} - geometry->xtosiz, geometry->xtsiz);
    uint64_t down = ceilDivide(uint64_t{geometry->ysiz} - geometry->ytosiz, geometry->ytsiz);
    uint64_t count = across * down;
    // The product is checked before narrowing, so the casts below cannot truncate and every tile
    // index fits 32 bits.
    if (count == 0 || count > kMaxTiles) return JP2_ERROR_MALFORMED;
    geometry->tilesAcross = static_cast<uint32_t>(across);
    geometry->tilesDown = static_cast<uint32_t>(down);
    geometry->tileCount = static_cast<uint32_t>(count);

    // Measuring pass: no base, capacity the whole budget, so layoutExceeded catches a layout
    // larger than any budget allows.
    LayoutCursor cursor{nullptr, 0, geometry->recordBudget};
    layoutArray<Tile>(&cursor, count);
    layoutArray<TileComponent>(&cursor, count * geometry->csiz);
    if (layoutExceeded(&cursor) || !withinBudget(geometry, cursor.offset)) return JP2_ERROR_MALFORMED;
    int status = allocateBlock(memory, cursor.offset, &geometry->tileBlock);
    if (status != JP2_OK) return status;
    geometry->recordBytes += cursor.offset;

    // The placing pass must issue the same layoutArray calls in the same order as the measuring
    // pass, or the arrays would not match the block's measured size.
    cursor = LayoutCursor{geometry->tileBlock.data, 0, cursor.offset};
    geometry->tiles = layoutArray<Tile>(&cursor, count);
    TileComponent* components = layoutArray<TileComponent>(&cursor, count * geometry->csiz);
    for (uint32_t q = 0; q < geometry->tilesDown; ++q) {
        for (uint32_t p = 0; p < geometry->tilesAcross; ++p) {
            uint32_t index = q * geometry->tilesAcross + p;
            // Tiles are numbered row by row, and each tile owns csiz consecutive component records
            // whose offset is computed in 64 bits.
            tileSetUp(&geometry->tiles[index], geometry, p, q, components + uint64_t{index} * geometry->csiz);
        }
    }
    return JP2_OK;
}

int geometryBuildPartition(ImageGeometry* geometry, const MemoryCallbacks* memory, Tile* tile,
                           TileComponent* component) {
    // The old partition is released first and its size taken off recordBytes, so the new one is
    // weighed against the budget alone; resolutions is cleared so nothing points into the freed
    // block.
    if (component->partition.raw || component->partition.size) {
        geometry->recordBytes -= component->partition.size;
        component->resolutions = nullptr;
        int status = releaseBlock(memory, &component->partition);
        if (status != 0) return status;
    }
    // The cursor's capacity is what remains of the budget, so a partition that would exceed it is
    // reported as malformed before anything is allocated.
    uint64_t remaining = geometry->recordBudget - geometry->recordBytes;
    LayoutCursor cursor{nullptr, 0, remaining};
    tileComponentLayOutPartition(&cursor, component, tile->layers);
    if (layoutExceeded(&cursor)) return JP2_ERROR_MALFORMED;
    uint64_t size = cursor.offset;
    int status = allocateBlock(memory, size, &component->partition);
    if (status != JP2_OK) return status;
    geometry->recordBytes += size;
    cursor = LayoutCursor{component->partition.data, 0, size};
    // Both passes take tile->layers, so the placing pass fills exactly the measured size.
    component->resolutions = tileComponentLayOutPartition(&cursor, component, tile->layers);
    return JP2_OK;
}

int geometryRelease(ImageGeometry* geometry, const MemoryCallbacks* memory) {
    int status = 0;
    // The tiles check lets release run on a geometry whose tiles were never built.
    for (uint32_t t = 0; geometry->tiles && t < geometry->tileCount; ++t) {
        Tile* tile = &geometry->tiles[t];
        for (uint32_t c = 0; c < geometry->csiz; ++c) {
            TileComponent* component = &tile->components[c];
            // Components that never got a partition block are skipped.
            if (!component->partition.raw) continue;
            geometry->recordBytes -= component->partition.size;
            component->resolutions = nullptr;
            if ((status = releaseBlock(memory, &component->partition)) != 0) return status;
        }
        if (tile->cursor.visitBlock.raw && (status = releaseBlock(memory, &tile->cursor.visitBlock)) != 0)
            return status;
        if ((status = progressionChangesRelease(&tile->progressionChanges, memory)) != 0) return status;
        if ((status = packedHeadersRelease(&tile->packedHeaders, memory)) != 0) return status;
    }
    // The pointer and count are cleared before the block holding the tiles is released.
    geometry->tiles = nullptr;
    geometry->tileCount = 0;
    if ((status = releaseBlock(memory, &geometry->tileBlock)) != 0) return status;
    if ((status = progressionChangesRelease(&geometry->progressionChanges, memory)) != 0) return status;
    return packedHeadersRelease(&geometry->packedHeaders, memory);
}

uint32_t geometryWidestTile(const ImageGeometry* geometry) {
    uint32_t widest = 0;
    for (uint32_t p = 0; p < geometry->tilesAcross; ++p) {
        // Only the first row, tiles 0 to tilesAcross - 1, is scanned, so the tile array must
        // already be built whenever tilesAcross is nonzero.
        const Tile* tile = &geometry->tiles[p];
        widest = maxU32(widest, tile->tx1 - tile->tx0);
    }
    return widest;
}

}  // namespace corvane
