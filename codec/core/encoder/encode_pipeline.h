// JP2_Compress_Image: the whole encoding of a configured encoder instance.
#pragma once

#include <cstdint>

#include "core/encoder/encoder_instance.h"

namespace corvane {

// Checks the parameters, builds the records, writes the JP2 header boxes when
// asked and the main header, then codes and writes the image tile by tile,
// pulling its lines through the input callback, and ends the codestream.
// Returns 0, the first failure, or a callback's non-zero result unchanged.
// Everything allocated here is released before returning; the output is
// complete once JP2_Compress_End has flushed the output buffer.
int32_t encodeImage(EncoderInstance* encoder);

}  // namespace corvane
