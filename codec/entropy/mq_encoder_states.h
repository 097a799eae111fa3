// The probability states of the MQ encoder, each with its MPS sense folded
// in, so that coding a decision reads one entry and a transition is one
// pointer load.
#pragma once

#include <cstdint>

#include "entropy/mq_state_table.h"

namespace corvane {

struct MqEncoderState {
    uint32_t qe;
    uint32_t mps;
    const MqEncoderState* afterMps;
    const MqEncoderState* afterLps;
};

// Entry 2i + m is state i of the shared table with MPS m.
constexpr int kMqEncoderStateCount = 2 * kMqStateCount;
extern const MqEncoderState kMqEncoderStates[kMqEncoderStateCount];

}  // namespace corvane
