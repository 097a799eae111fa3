// What JP2_Compress_Image checks before it builds anything: the callbacks,
// the grid, the components, the tile offsets, the sampling under the
// position-driven progressions and the colour space.
#pragma once

#include <cstdint>

#include "core/encoder/encoder_instance.h"

namespace corvane {

// Marks signed components by a negative precision, makes a tile size of 0
// the grid size and sets the multiple-component-transform flag from the
// colour space; returns 0 or the first failed check's status.
int32_t encoderCheckParameters(EncoderInstance* encoder);

}  // namespace corvane
