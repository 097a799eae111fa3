// Settings that move the encoder's reference grid or tiling: component sizes,
// image offset, tile size and tile offset. Each derives the grid again where
// needed and rebuilds the tile records for the new tile count.
#pragma once

#include <cstdint>

#include "core/encoder/encoder_instance.h"

namespace corvane {

enum GridAxis : uint32_t { kAxisX = 0, kAxisY = 1 };

// Width (kAxisX) or height of one component, or of all with `component` -1.
int encoderSetComponentSize(EncoderInstance* encoder, GridAxis axis, int32_t component, uint32_t size);
int encoderSetImageOffset(EncoderInstance* encoder, GridAxis axis, uint32_t offset);
int encoderSetTileSize(EncoderInstance* encoder, GridAxis axis, uint32_t size);
int encoderSetTileOffset(EncoderInstance* encoder, GridAxis axis, uint32_t offset);

}  // namespace corvane
