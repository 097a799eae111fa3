// Reading one packet header: which code-blocks of a precinct contribute to a
// layer, with how many coding passes and how many bytes.
#pragma once

#include <cstdint>

#include "core/packets/header_bits.h"
#include "core/tile.h"

namespace corvane {

struct PacketHeaderPlace {
    const Tile* tile;
    Resolution* resolution;
    uint32_t resolutionIndex;
    Precinct* precinct;
    uint32_t layer;
    CodeBlockStyle style;
};

// Decodes the header that starts with `data` (`length` bytes buffered, the
// rest through `refill` when it is not null) and records every code-block's
// passes, bytes and segment lengths for the layer. `headerLength` receives the
// bytes the header occupies, SOP and EPH markers included. A header that runs
// out of bytes ends there: the blocks not reached get nothing, and `cutShort`
// is set. A failed refill's status is returned.
int decodePacketHeader(const PacketHeaderPlace* place, const uint8_t* data, uint32_t length,
                       const HeaderRefill* refill, uint64_t* headerLength, bool* cutShort);

}  // namespace corvane
