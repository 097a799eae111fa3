// Turning a target size into one byte budget per tile, before any tile is coded.
#include <cstdint>

#include "entropy/rate_control.h"

namespace corvane {
namespace {

// Counts the tile's precincts not flagged empty, over all csiz components and every resolution up
// to levels.
uint32_t nonEmptyPrecincts(const ImageGeometry* geometry, const Tile* tile) {
    uint32_t count = 0;
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        const TileComponent* component = &tile->components[c];
        for (uint32_t r = 0; r <= component->levels; ++r) {
            const Resolution* resolution = &component->resolutions[r];
            uint64_t precincts = uint64_t{resolution->precinctsAcross} * resolution->precinctsDown;
            for (uint64_t p = 0; p < precincts; ++p) count += resolution->precincts[p].empty ? 0 : 1;
        }
    }
    return count;
}

uint32_t saturated(uint64_t value) {
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

}  // namespace

int32_t distributeBudget(const ImageGeometry* geometry, uint64_t targetSize, uint64_t fixedOverhead,
                         uint32_t* tileBudgets) {
    // Every non-empty precinct needs at least its one-byte empty packet header.
    uint64_t precinctBytes = 0;
    for (uint32_t t = 0; t < geometry->tileCount; ++t) {
        tileBudgets[t] = nonEmptyPrecincts(geometry, &geometry->tiles[t]);
        precinctBytes += tileBudgets[t];
    }
    // The first test keeps the subtraction from wrapping. On failure, tileBudgets holds only the
    // precinct counts.
    if (targetSize < precinctBytes || targetSize - precinctBytes < fixedOverhead) return kStatusTargetTooSmall;
    double remaining = static_cast<double>(targetSize - precinctBytes - fixedOverhead);
    double imageWidth = static_cast<double>(geometry->xsiz - geometry->xosiz);
    double imageHeight = static_cast<double>(geometry->ysiz - geometry->yosiz);
    for (uint32_t t = 0; t < geometry->tileCount; ++t) {
        const Tile* tile = &geometry->tiles[t];
        // A tile with no area keeps only its precinct bytes.
        if (tile->tx1 <= tile->tx0 || tile->ty1 <= tile->ty0) continue;
        // A tile's share is its width fraction times its height fraction of what remains. For
        // example, a 512 by 512 tile of a 1024 by 1024 image with 100000 bytes remaining gets
        // 25000 bytes.
        double share = static_cast<double>(tile->tx1 - tile->tx0) / imageWidth *
                       (static_cast<double>(tile->ty1 - tile->ty0) / imageHeight) * remaining;
        // Capping before the conversion keeps an out-of-range double from reaching the integer
        // cast. Dropping fractions can leave the budgets up to one byte per tile short of the
        // target.
        uint64_t bytes = share < 4294967296.0 ? static_cast<uint64_t>(share) : uint64_t{UINT32_MAX};
        tileBudgets[t] = saturated(tileBudgets[t] + bytes);
    }
    return JP2_OK;
}

}  // namespace corvane
