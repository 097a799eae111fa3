// Coding one tile: its lines pulled through the input callback, prepared and
// colour-transformed, analysed by each tile-component's forward wavelet, and
// coded block by block by the feeders; then the coding passes chosen and the
// tile written as one tile-part with its packets.
#pragma once

#include <cstdint>

#include "core/encoder/encoder_instance.h"
#include "core/image_geometry.h"
#include "entropy/code_block_byte_pool.h"
#include "signal/quantization.h"

namespace corvane {

// What stays the same from one tile to the next.
struct EncodingSession {
    EncoderInstance* encoder;
    ImageGeometry geometry;
    Tier1ContextTables tables;
    CodeBlockBytePool pool;
    RegionOfInterest region;
    uint32_t* tileBudgets;        // rate control: bytes each tile may spend
    CodecBlock budgetBlock;
    uint8_t* roiShifts;           // per component
    CodecBlock shiftBlock;
    bool swapBytes;               // the caller's samples are in the other byte order
};

// Reads, codes and writes tile `tileIndex` at the end of the output, and
// releases everything the tile needed. Returns 0 or the first failure.
int32_t encodeTile(EncodingSession* session, uint32_t tileIndex);

}  // namespace corvane
