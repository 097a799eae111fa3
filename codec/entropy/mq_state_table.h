// Probability states of the MQ arithmetic coder and its 19 adaptive contexts.
#pragma once

#include <cstdint>

namespace corvane {

// One probability state, four bytes, stored with its successors as differences
// from its own index so that a transition is a single pointer addition.
struct MqStateEntry {
    uint16_t qeAndSwitch;  // bits 0..14: Qe; bit 15: exchange the MPS sense after an LPS
    int8_t lpsMove;        // index change after coding an LPS
    int8_t mpsMove;        // index change after coding an MPS
};
static_assert(sizeof(MqStateEntry) == 4, "state entries are stored in four bytes");

constexpr int kMqStateCount = 47;
constexpr uint32_t kMqQeMask = 0x7FFFu;
constexpr unsigned kMqSwitchShift = 15;

extern const MqStateEntry kMqStateTable[kMqStateCount];

constexpr int kMqContextCount = 19;

// The adaptive part shared by the decoder and the encoder: one state and one
// MPS per context.
struct MqContexts {
    const MqStateEntry* state[kMqContextCount];
    uint32_t mps[kMqContextCount];
};

// Table index each context starts from (run context 3, isolated zero coding 4,
// uniform context 46, all others 0), with MPS 0.
extern const uint8_t kMqInitialStates[kMqContextCount];

void resetContexts(MqContexts* contexts);

}  // namespace corvane
