// The codestream's headers as the encoder writes them, from the image's
// records (grid, tiles and each tile-component's coding and quantisation
// parameters); each can also be measured without writing anything.
#pragma once

#include <cstdint>

#include "core/encoder/output_stream.h"
#include "core/image_geometry.h"

namespace corvane {

constexpr uint64_t kCodestreamEndLength = 2;

// SOC, SIZ, QCD, then QCC for each component whose quantisation differs from
// component 0's, COD, COC for each component whose coding style differs, and
// RGN for each component with a region shift; all from tile 0.
int32_t mainHeaderWrite(EncoderOutputStream* stream, const ImageGeometry* geometry);
uint64_t mainHeaderLength(const ImageGeometry* geometry);

// The header of tile `tileIndex`'s one tile-part, SOT to SOD: Psot is
// `tilePartLength` (this header and the packets after it); QCD, QCC, COD, COC
// and RGN appear where the tile differs from what the main header says.
int32_t tilePartHeaderWrite(EncoderOutputStream* stream, const ImageGeometry* geometry, uint32_t tileIndex,
                            uint32_t tilePartLength);
uint64_t tilePartHeaderLength(const ImageGeometry* geometry, uint32_t tileIndex);

// EOC at the end of the output.
int32_t codestreamEndWrite(EncoderOutputStream* stream);

}  // namespace corvane
