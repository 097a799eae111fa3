// The main header and tile-part header loops.
#pragma once

#include <cstdint>

#include "core/markers/header_reading.h"
#include "core/markers/tile_part.h"

namespace corvane {

// Parses SOC, SIZ and every segment up to the first SOT, whose offset it yields.
int parseMainHeader(HeaderReading* headers, uint64_t start, uint64_t* firstTilePart);

// Parses the tile-part header at the SOT marker at `offset`, which selects the
// current tile.
int parseTilePartHeader(HeaderReading* headers, uint64_t offset, TilePart* part);

}  // namespace corvane
