// Rate control: which coding passes and bytes of every code-block go into the
// single quality layer the encoder writes, under a byte budget per tile.
#pragma once

#include <cstdint>

#include "core/image_geometry.h"
#include "core/packets/packet_writer.h"

namespace corvane {

// The target is smaller than what the stream needs without any coded byte.
constexpr int32_t kStatusTargetTooSmall = -33;

// Reduces the block's pass records to a convex set of truncation points and
// turns its cumulative distortions into slopes (distortion removed per byte
// since the previous point). An entry that is no truncation point gets slope
// 0 and, as length, the bytes its pass needs to decode exactly: the smallest
// length of it and every later pass. The allocation counts such a pass into a
// contribution once the contribution is that long.
void computeSlopes(CodeBlock* block);

// Slope 0 marks a pass that is no truncation point. So does a NaN slope: a
// point of no more bytes and no more distortion than the one before it,
// whose pass therefore goes with that point.
inline bool isTruncationPoint(float slope) {
    return slope != 0.0f && slope == slope;
}

// F = bytes before the first tile-part + all tile-part header lengths + 2 (EOC).
// Writes each tile's budget into tileBudgets[tileCount]; -33 when the target is
// below the overhead.
int32_t distributeBudget(const ImageGeometry* geometry, uint64_t targetSize, uint64_t fixedOverhead,
                         uint32_t* tileBudgets);

// Chooses the layer-0 contributions of the tile's blocks, all coded and with
// slopes computed, under tileBudgets[tileIndex]; hands what is left to
// tileBudgets[tileIndex + 1]. Packet headers are counted exactly by measuring
// them with `measuring` (its tile the tile's record, its header buffer large
// enough for the largest precinct header of the tile; nothing is appended).
int32_t allocateTile(ImageGeometry* geometry, uint32_t tileIndex, uint32_t* tileBudgets, PacketWriting* measuring);

// Every pass and every coded byte of every block of the tile.
void includeAllPasses(Tile* tile);

}  // namespace corvane
