// Measuring use of the packet header writer while rate control changes the
// layer-0 contribution of one block at a time. Each block keeps the bits it
// adds to the header summed up as a transfer over the few states the bit
// writer can be in between two blocks (bytes it completes, state it leaves),
// so that a change costs the recoding of that block (of its band part when
// its inclusion changes) and one lookup per following block, and the length
// comes out exactly as encodePacketHeader's.
#pragma once

#include <cstdint>

#include "core/packets/packet_writer.h"

namespace corvane {

// The length of the precinct's layer-0 packet header, recording every block's
// part of it. -3 when it would not fit the measuring buffer.
int32_t measureLayerZeroHeader(PacketWriting* measuring, const PacketAddress* packet, uint32_t* length);

// The same after `changed`, one of the precinct's blocks, changed its layer-0
// contribution since the last measurement of this precinct.
int32_t remeasureLayerZeroHeader(PacketWriting* measuring, const PacketAddress* packet, CodeBlock* changed,
                                 uint32_t* length);

}  // namespace corvane
