// A resolution level of a tile-component, 0 the lowest.
#pragma once

#include <cstdint>

#include "core/precinct.h"

namespace corvane {

enum BandIndex : int { kBandLl = 0, kBandHl = 1, kBandLh = 2, kBandHh = 3 };

struct Resolution {
    uint8_t ppx, ppy;              // precinct size exponents
    uint8_t xcb, ycb;              // code-block exponents used at this level
    uint32_t trx0, try0, trx1, try1;
    uint32_t bandX0[4], bandY0[4], bandX1[4], bandY1[4];  // indexed by BandIndex
    uint32_t bandCount;            // 1 at level 0 (LL), else 3 (HL, LH, HH)
    uint32_t precinctsAcross;
    uint32_t precinctsDown;
    Precinct* precincts;           // raster order
};

// First band of a resolution: LL at level 0, else HL.
inline int firstBandOf(uint32_t resolutionIndex) {
    return resolutionIndex == 0 ? kBandLl : kBandHl;
}

struct TileComponent;

// Bounds, band bounds, exponents and precinct counts of resolution r of a
// tile-component with the given precinct exponents.
void computeResolution(const TileComponent* component, uint32_t r, uint8_t ppx, uint8_t ppy,
                       Resolution* resolution);

// Box of precinct (i, j) and whether it is empty.
void computePrecinct(const Resolution* resolution, uint32_t i, uint32_t j, Precinct* precinct);

// The precinct's part of band `band` with its code-block grid.
void computePrecinctBand(const Resolution* resolution, uint32_t resolutionIndex, const Precinct* precinct,
                         int band, PrecinctBand* part);

}  // namespace corvane
