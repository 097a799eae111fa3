/*
 * Builds the shared MQ probability table and the starting state of each context. resetContexts
 * points every context at a constant table entry, so coding then moves through the table by adding
 * the entry's stored move to that pointer.
 */
#include "entropy/mq_state_table.h"

namespace corvane {
namespace {

// Builds the stored form from a row as the standard tabulates it:
// (Qe, next index after an MPS, next index after an LPS, switch).
constexpr MqStateEntry row(int index, uint16_t qe, int nextMps, int nextLps, int switchSense) {
    // Bit 15 carries the switch flag, and the successors become signed offsets from the row's own
    // index. For example, row(0, 0x5601, 1, 1, 1) yields qeAndSwitch 0xD601 with both moves 1.
    // Every offset in this table fits int8_t, ranging from -2 to 33.
    return MqStateEntry{static_cast<uint16_t>(qe | (switchSense << kMqSwitchShift)),
                        static_cast<int8_t>(nextLps - index), static_cast<int8_t>(nextMps - index)};
}

}  // namespace

// Row 46 moves to itself on both outcomes, so a context that starts there keeps its probability
// fixed.
const MqStateEntry kMqStateTable[kMqStateCount] = {
    row(0, 0x5601, 1, 1, 1),    row(1, 0x3401, 2, 6, 0),    row(2, 0x1801, 3, 9, 0),
    row(3, 0x0AC1, 4, 12, 0),   row(4, 0x0521, 5, 29, 0),   row(5, 0x0221, 38, 33, 0),
    row(6, 0x5601, 7, 6, 1),    row(7, 0x5401, 8, 14, 0),   row(8, 0x4801, 9, 14, 0),
    row(9, 0x3801, 10, 14, 0),  row(10, 0x3001, 11, 17, 0), row(11, 0x2401, 12, 18, 0),
    row(12, 0x1C01, 13, 20, 0), row(13, 0x1601, 29, 21, 0), row(14, 0x5601, 15, 14, 1),
    row(15, 0x5401, 16, 14, 0), row(16, 0x5101, 17, 15, 0), row(17, 0x4801, 18, 16, 0),
    row(18, 0x3801, 19, 17, 0), row(19, 0x3401, 20, 18, 0), row(20, 0x3001, 21, 19, 0),
    row(21, 0x2801, 22, 19, 0), row(22, 0x2401, 23, 20, 0), row(23, 0x2201, 24, 21, 0),
    row(24, 0x1C01, 25, 22, 0), row(25, 0x1801, 26, 23, 0), row(26, 0x1601, 27, 24, 0),
    row(27, 0x1401, 28, 25, 0), row(28, 0x1201, 29, 26, 0), row(29, 0x1101, 30, 27, 0),
    row(30, 0x0AC1, 31, 28, 0), row(31, 0x09C1, 32, 29, 0), row(32, 0x08A1, 33, 30, 0),
    row(33, 0x0521, 34, 31, 0), row(34, 0x0441, 35, 32, 0), row(35, 0x02A1, 36, 33, 0),
    row(36, 0x0221, 37, 34, 0), row(37, 0x0141, 38, 35, 0), row(38, 0x0111, 39, 36, 0),
    row(39, 0x0085, 40, 37, 0), row(40, 0x0049, 41, 38, 0), row(41, 0x0025, 42, 39, 0),
    row(42, 0x0015, 43, 40, 0), row(43, 0x0009, 44, 41, 0), row(44, 0x0005, 45, 42, 0),
    row(45, 0x0001, 45, 43, 0), row(46, 0x5601, 46, 46, 0),
};

const uint8_t kMqInitialStates[kMqContextCount] = {3, 4, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 46};

// Every context also gets MPS 0; call this before coding so that encoder and decoder start from
// equal states.
void resetContexts(MqContexts* contexts) {
    for (int context = 0; context < kMqContextCount; ++context) {
        contexts->state[context] = &kMqStateTable[kMqInitialStates[context]];
        contexts->mps[context] = 0;
    }
}

}  // namespace corvane
