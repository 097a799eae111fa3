// The per-tile parameter records of the encoder: defaults, and the rebuild
// that follows every change of the tile count.
#pragma once

#include <cstdint>

#include "core/encoder/encoder_instance.h"

namespace corvane {

void encoderDefaultTileComponent(EncoderTileComponentParameters* parameters);

// Tiles across and down for the grid, tile size and tile offset given; a tile
// size of 0 counts as the grid size, and a count that cannot be positive as 1.
// -8 when the tiles would be more than a codestream can number.
int encoderCountTiles(const EncoderImage* image, uint32_t* across, uint32_t* down);

// Gives the instance `across` x `down` tile records. When the count changes the
// records move to one new block: existing tiles keep their parameters, added
// tiles take those of the last existing tile. When the new block cannot be had
// nothing changes; a failing release of the old one is returned after the move.
int encoderRebuildTiles(EncoderInstance* encoder, uint32_t across, uint32_t down);

// Releases the tile records' block.
int encoderReleaseTiles(EncoderInstance* encoder);

}  // namespace corvane
