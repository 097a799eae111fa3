// The three coding passes of code-block encoding. Each returns the count the
// distortion estimate needs: samples that became significant (significance
// propagation and cleanup) or samples refined.
#pragma once

#include <cstdint>

#include "entropy/code_block_layout.h"
#include "entropy/mq_encoder.h"

namespace corvane {

struct EncodePassTarget {
    StripeLayout layout;
    uint16_t* flags;
    const uint32_t* magnitudes;   // complete sign-magnitude words in stripe layout
    const uint8_t* zeroCodingTable;
    const uint32_t* signTable;
    // One entry per stripe, borders included: whether any sample of the stripe
    // is significant. Stripes far from every significant sample are skipped
    // whole by the significance propagation and refinement passes.
    uint8_t* stripeSignificant;
    // One entry per stripe, borders included: the OR of the stripe's magnitudes.
    const uint32_t* stripeMagnitudes;
    bool verticallyCausal;
};

// Stripes a code-block can have: blocks are at most 1024 rows tall.
constexpr uint32_t kMaxEncodedStripes = 256;

uint32_t encodeSignificancePass(MqEncoder* encoder, const EncodePassTarget& target, uint32_t plane);

// `codedPlanes` holds a bit for every plane whose cleanup pass is done.
uint32_t encodeRefinementPass(MqEncoder* encoder, const EncodePassTarget& target, uint32_t plane,
                              uint32_t codedPlanes);

uint32_t encodeCleanupPass(MqEncoder* encoder, const EncodePassTarget& target, uint32_t plane);

}  // namespace corvane
