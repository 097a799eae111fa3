/*
 * Derives a resolution level's bounds, the bounds of each subband, its clamped code-block
 * exponents and its precinct counts, all from the tile-component's bounds and level count.
 */
#include "core/resolution.h"

#include "core/grid_arithmetic.h"
#include "core/tile_component.h"

namespace corvane {
namespace {

// Horizontal and vertical offsets of LL, HL, LH, HH.
constexpr uint32_t kBandOffsetX[4] = {0, 1, 0, 1};
constexpr uint32_t kBandOffsetY[4] = {0, 0, 1, 1};

// Computes ceil((c - offset * 2^(n-1)) / 2^n) by adding 2^n - 1 before the shift. Since 2^n - 1 is
// never below 2^(n-1), the sum never goes negative. With c = 5, n = 1 and HL: (5 + 1 - 1) >> 1 =
// 2.
uint32_t bandCoordinate(uint32_t tileComponentCoordinate, uint32_t bandOffset, uint32_t n) {
    uint64_t half = n == 0 ? 0 : uint64_t{1} << (n - 1);
    uint64_t mask = (uint64_t{1} << n) - 1;
    return static_cast<uint32_t>((tileComponentCoordinate + mask - bandOffset * half) >> n);
}

}  // namespace

void computeResolution(const TileComponent* component, uint32_t r, uint8_t ppx, uint8_t ppy,
                       Resolution* resolution) {
    uint32_t levelsAbove = component->levels - r;
    resolution->ppx = ppx;
    resolution->ppy = ppy;
    if (r == 0) {
        resolution->xcb = static_cast<uint8_t>(minU32(component->xcb, ppx));
        resolution->ycb = static_cast<uint8_t>(minU32(component->ycb, ppy));
    } else {
        // Above level 0 code-blocks lie on a band half the resolution's size, so the limit is one
        // below the precinct exponent.
        resolution->xcb = static_cast<uint8_t>(minU32(component->xcb, ppx - 1u));
        resolution->ycb = static_cast<uint8_t>(minU32(component->ycb, ppy - 1u));
    }
    resolution->trx0 = static_cast<uint32_t>(ceilShift(component->tcx0, levelsAbove));
    resolution->try0 = static_cast<uint32_t>(ceilShift(component->tcy0, levelsAbove));
    resolution->trx1 = static_cast<uint32_t>(ceilShift(component->tcx1, levelsAbove));
    resolution->try1 = static_cast<uint32_t>(ceilShift(component->tcy1, levelsAbove));

    // Level 0 holds the LL band of the deepest decomposition; level r above it holds the high
    // bands of decomposition level levels - r + 1.
    uint32_t n = r == 0 ? component->levels : levelsAbove + 1;
    for (int band = 0; band < 4; ++band) {
        resolution->bandX0[band] = bandCoordinate(component->tcx0, kBandOffsetX[band], n);
        resolution->bandY0[band] = bandCoordinate(component->tcy0, kBandOffsetY[band], n);
        resolution->bandX1[band] = bandCoordinate(component->tcx1, kBandOffsetX[band], n);
        resolution->bandY1[band] = bandCoordinate(component->tcy1, kBandOffsetY[band], n);
    }
    resolution->bandCount = r == 0 ? 1 : 3;

    // Counts precinct columns from the one holding trx0 to the one holding trx1 - 1: trx0 = 100,
    // trx1 = 300 and ppx = 6 give 5 - 1 = 4. An empty span with trx0 = trx1 = 100 still counts
    // one.
    resolution->precinctsAcross =
        static_cast<uint32_t>(ceilShift(resolution->trx1, ppx) - (resolution->trx0 >> ppx));
    resolution->precinctsDown =
        static_cast<uint32_t>(ceilShift(resolution->try1, ppy) - (resolution->try0 >> ppy));
    resolution->precincts = nullptr;
}

}  // namespace corvane
