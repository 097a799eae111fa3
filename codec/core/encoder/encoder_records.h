// The encoder's picture of the image: the tile, tile-component, resolution,
// precinct and code-block records built from the instance's parameters, the
// same records the decoder builds from a codestream.
#pragma once

#include "core/encoder/encoder_instance.h"
#include "core/image_geometry.h"

namespace corvane {

// Fills the grid of `geometry` from the instance and builds every record in
// one block (geometry->tileBlock, released by geometryRelease), with each
// band's norm weight and gain. The parameters must have been checked.
int encoderBuildRecords(EncoderInstance* encoder, ImageGeometry* geometry);

}  // namespace corvane
