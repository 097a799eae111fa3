/*
 * Computes where tile (p, q) lies on the reference grid and where each of its tile-components lies
 * once subsampled; tileSetUp runs both and gives the tile its start values.
 */
#include "core/tile.h"

#include "core/grid_arithmetic.h"
#include "core/image_geometry.h"

namespace corvane {

void tileBounds(const ImageGeometry* geometry, uint32_t p, uint32_t q, Tile* tile) {
    // The nominal tile origin is computed in 64 bits so that an offset plus p times XTsiz cannot
    // wrap, then clipped below by the image origin and above by the image extent; e.g. XTOsiz 0,
    // XTsiz 256, XOsiz 100, p 0 gives tx0 100 and tx1 the smaller of 256 and Xsiz.
    uint64_t left = geometry->xtosiz + uint64_t{p} * geometry->xtsiz;
    uint64_t top = geometry->ytosiz + uint64_t{q} * geometry->ytsiz;
    tile->tx0 = static_cast<uint32_t>(left > geometry->xosiz ? left : geometry->xosiz);
    tile->ty0 = static_cast<uint32_t>(top > geometry->yosiz ? top : geometry->yosiz);
    tile->tx1 = clampToU32(left + geometry->xtsiz < geometry->xsiz ? left + geometry->xtsiz : geometry->xsiz);
    tile->ty1 = clampToU32(top + geometry->ytsiz < geometry->ysiz ? top + geometry->ytsiz : geometry->ysiz);
}

void tileComponentBounds(const Tile* tile, uint32_t xrsiz, uint32_t yrsiz, TileComponent* component) {
    // Rounding both edges up keeps only grid positions that carry a sample; e.g. tx0 5, tx1 12,
    // XRsiz 2 give tcx0 3, tcx1 6, width 3.
    component->tcx0 = static_cast<uint32_t>(ceilDivide(tile->tx0, xrsiz));
    component->tcy0 = static_cast<uint32_t>(ceilDivide(tile->ty0, yrsiz));
    component->tcx1 = static_cast<uint32_t>(ceilDivide(tile->tx1, xrsiz));
    component->tcy1 = static_cast<uint32_t>(ceilDivide(tile->ty1, yrsiz));
    component->width = component->tcx1 - component->tcx0;
    component->height = component->tcy1 - component->tcy0;
    component->outputWidth = component->width;
    component->outputHeight = component->height;
}

void tileSetUp(Tile* tile, const ImageGeometry* geometry, uint32_t p, uint32_t q, TileComponent* components) {
    tileBounds(geometry, p, q, tile);
    // Start values: one layer, LRCP order.
    tile->layers = 1;
    tile->progressionOrder = kProgressionLrcp;
    tile->components = components;
    // The caller's array needs at least csiz entries.
    tile->componentCount = geometry->csiz;
    for (uint32_t c = 0; c < geometry->csiz; ++c)
        tileComponentBounds(tile, geometry->xrsiz[c], geometry->yrsiz[c], &components[c]);
}

}  // namespace corvane
