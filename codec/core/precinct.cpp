/*
 * Derives a precinct's box on its resolution grid and, per subband, the precinct's part of that
 * band with the whole code-blocks covering it. computePrecinctBand reads the box computePrecinct
 * wrote, plus the band bounds and exponents the resolution holds.
 */
#include "core/precinct.h"

#include "core/grid_arithmetic.h"
#include "core/resolution.h"

namespace corvane {

void computePrecinct(const Resolution* resolution, uint32_t i, uint32_t j, Precinct* precinct) {
    // Precincts sit on a grid of multiples of 2^ppx anchored at 0, so column 0 is the cell holding
    // trx0: with trx0 = 100 and ppx = 6, x0 = 64 and px1 = 128.
    uint64_t x0 = ((uint64_t{resolution->trx0} >> resolution->ppx) + i) << resolution->ppx;
    uint64_t y0 = ((uint64_t{resolution->try0} >> resolution->ppy) + j) << resolution->ppy;
    precinct->px0 = clampToU32(x0);
    precinct->py0 = clampToU32(y0);
    precinct->px1 = clampToU32(x0 + (uint64_t{1} << resolution->ppx));
    precinct->py1 = clampToU32(y0 + (uint64_t{1} << resolution->ppy));
    // Empty when the box and the resolution's bounds do not overlap in x or in y, as for a
    // resolution of zero width.
    precinct->empty = maxU32(precinct->px0, resolution->trx0) >= minU32(precinct->px1, resolution->trx1) ||
                      maxU32(precinct->py0, resolution->try0) >= minU32(precinct->py1, resolution->try1);
    precinct->codeBlockCount = 0;
    precinct->bands = nullptr;
    precinct->headerBuffers = nullptr;
    precinct->layerRead = nullptr;
}

void computePrecinctBand(const Resolution* resolution, uint32_t resolutionIndex, const Precinct* precinct,
                         int band, PrecinctBand* part) {
    *part = PrecinctBand{};
    // Above level 0 each band has half the resolution's size, so the box is halved; the LL band at
    // level 0 shares the resolution's grid.
    uint32_t shift = resolutionIndex == 0 ? 0 : 1;
    part->box = {precinct->px0 >> shift, precinct->py0 >> shift, precinct->px1 >> shift, precinct->py1 >> shift};
    uint32_t bx0 = resolution->bandX0[band], by0 = resolution->bandY0[band];
    uint32_t bx1 = resolution->bandX1[band], by1 = resolution->bandY1[band];
    part->clipped = {clampU32(part->box.x0, bx0, bx1), clampU32(part->box.y0, by0, by1),
                     clampU32(part->box.x1, bx0, bx1), clampU32(part->box.y1, by0, by1)};
    if (part->clipped.x0 >= part->clipped.x1 || part->clipped.y0 >= part->clipped.y1) return;

    // The grid is widened outward to multiples of 2^xcb: clipped x from 50 to 100 with xcb = 5
    // gives 32 to 128, so three blocks across. The counts use the unclamped 64-bit ends.
    uint64_t gridX0 = (part->clipped.x0 >> resolution->xcb) << resolution->xcb;
    uint64_t gridY0 = (part->clipped.y0 >> resolution->ycb) << resolution->ycb;
    uint64_t gridX1 = ceilShift(part->clipped.x1, resolution->xcb) << resolution->xcb;
    uint64_t gridY1 = ceilShift(part->clipped.y1, resolution->ycb) << resolution->ycb;
    part->blockGrid = {static_cast<uint32_t>(gridX0), static_cast<uint32_t>(gridY0), clampToU32(gridX1),
                       clampToU32(gridY1)};
    part->blocksAcross = static_cast<uint32_t>((gridX1 - gridX0) >> resolution->xcb);
    part->blocksDown = static_cast<uint32_t>((gridY1 - gridY0) >> resolution->ycb);
}

}  // namespace corvane
