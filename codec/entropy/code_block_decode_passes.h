// The three coding passes of code-block decoding, run over the stripe-layout
// working arrays of one block.
#pragma once

#include <cstdint>

#include "entropy/code_block_layout.h"
#include "entropy/mq_decoder.h"

namespace corvane {

struct DecodePassTarget {
    StripeLayout layout;
    uint16_t* flags;
    uint32_t* magnitudes;
    const uint8_t* zeroCodingTable;
    const uint32_t* signTable;
    bool verticallyCausal;
};

void decodeSignificancePass(MqDecoder* decoder, const DecodePassTarget& target, uint32_t plane, bool raw);

// `decodedPlanes` holds a bit for every plane whose cleanup pass is done.
void decodeRefinementPass(MqDecoder* decoder, const DecodePassTarget& target, uint32_t plane,
                          uint32_t decodedPlanes, bool raw);

void decodeCleanupPass(MqDecoder* decoder, const DecodePassTarget& target, uint32_t plane);

}  // namespace corvane
