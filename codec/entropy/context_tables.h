// Context lookup tables of tier-1 coding, built once per codec instance and
// shared by code-block decoding and encoding.
#pragma once

#include <cstdint>

namespace corvane {

// MQ context numbers: zero-coding labels 0..8 map to contexts 1..9, sign
// labels 0..4 to contexts 10..14; 15..17 refine, 0 is the run context and 18
// the uniform context.
enum : uint8_t {
    kRunLengthContext = 0,
    kFirstSignContext = 10,
    kRefinementFirstIsolatedContext = 15,
    kRefinementFirstContext = 16,
    kRefinementContext = 17,
    kUniformContext = 18,
    kContextCount = 19,
};

enum ZeroCodingTable : int {
    kZeroCodingLlLh = 0,  // LL and LH bands
    kZeroCodingHl = 1,    // HL band: horizontal and vertical roles exchanged
    kZeroCodingHh = 2,    // HH band: driven by the diagonals
};

// A sign-table entry with this bit set means the decoded bit is inverted.
constexpr uint32_t kSignInvertBit = 0x80000000u;

struct Tier1ContextTables {
    // Indexed by the low byte of a sample's flag word (its eight neighbours).
    uint8_t zeroCoding[3][256];
    // Indexed by flag bits 11..14 (vertical +, vertical -, horizontal +, horizontal -).
    uint32_t sign[16];
};

void buildTier1ContextTables(Tier1ContextTables* tables);

}  // namespace corvane
