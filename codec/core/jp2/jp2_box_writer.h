// The JP2 file layer as the encoder writes it: the signature, file-type and
// header boxes, then the contiguous-codestream box, whose length is written
// once the codestream behind it is complete.
#pragma once

#include <cstdint>

#include "core/encoder/output_stream.h"
#include "core/image_geometry.h"

namespace corvane {

// Signature, `ftyp`, `jp2h` (`ihdr`, `bpcc` when the components differ in
// precision or signedness, `colr` with the enumerated colour space: sRGB for
// JP2_ColourSpace_Colour, greyscale otherwise) and the `jp2c` box header with
// a length of 0, at the start of the output.
int32_t jp2HeaderWrite(EncoderOutputStream* stream, const ImageGeometry* geometry, uint32_t colourSpace);
// Bytes jp2HeaderWrite writes; the codestream starts there, and its box
// header stands 8 bytes before.
uint64_t jp2HeaderLength(const ImageGeometry* geometry);

// Writes the `jp2c` box's length, from its header at `boxOffset` to the end of
// the output so far. A box too long for the length field keeps length 0, which
// says that it runs to the end of the file.
int32_t jp2FinishCodestreamBox(EncoderOutputStream* stream, uint64_t boxOffset);

}  // namespace corvane
