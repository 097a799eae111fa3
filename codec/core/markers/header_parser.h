// The main header and tile-part header loops.
#pragma once

#include <cstdint>

#include "core/markers/header_reading.h"

namespace corvane {

// Parses SOC, SIZ and every segment up to the first SOT, whose offset it yields.
int parseMainHeader(HeaderReading* headers, uint64_t start, uint64_t* firstTilePart);

struct TilePart {
    uint32_t tile;
    uint32_t partIndex;         // TPsot
    uint32_t partCount;         // TNsot, 0 when not known
    uint64_t nextTilePart;      // 0 when Psot is 0: the tile-part runs to the end
    uint64_t dataStart;         // first byte after SOD
};

// Parses the tile-part header at the SOT marker at `offset`, which selects the
// current tile.
int parseTilePartHeader(HeaderReading* headers, uint64_t offset, TilePart* part);

}  // namespace corvane
