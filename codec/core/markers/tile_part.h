// Where a tile-part's header says it belongs and where its data lies.
#pragma once

#include <cstdint>

namespace corvane {

struct TilePart {
    uint32_t tile;
    uint32_t partIndex;         // TPsot
    uint32_t partCount;         // TNsot, 0 when not known
    uint64_t nextTilePart;      // 0 when Psot is 0: the tile-part runs to the end
    uint64_t dataStart;         // first byte after SOD
};

}  // namespace corvane
