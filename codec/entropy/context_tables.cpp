/*
 * Builds the tier-1 lookup tables. For each of the 256 neighbour patterns it counts how many
 * horizontal, vertical and diagonal neighbours are significant. It also turns each 4-bit sign
 * pattern into a sign context with an inversion flag. The per-band helpers return context numbers
 * 1..9 directly, so the zero-coding entries need no offset.
 */
#include "entropy/context_tables.h"

namespace corvane {
namespace {

// Flag bits of the eight neighbours in the low byte of the flag word.
constexpr unsigned kNorthWest = 1u << 0, kNorth = 1u << 1, kNorthEast = 1u << 2, kWest = 1u << 3,
                   kEast = 1u << 4, kSouthWest = 1u << 5, kSouth = 1u << 6, kSouthEast = 1u << 7;

int countBits(unsigned neighbours, unsigned mask) {
    return __builtin_popcount(neighbours & mask);
}

// Horizontal neighbours weigh most, then vertical, then diagonal; e.g. one horizontal, no vertical
// and one diagonal neighbour gives 7.
uint8_t zeroCodingLlLh(int horizontal, int vertical, int diagonal) {
    if (horizontal == 2) return 9;
    if (horizontal == 1) return vertical >= 1 ? 8 : (diagonal >= 1 ? 7 : 6);
    if (vertical == 2) return 5;
    if (vertical == 1) return 4;
    return diagonal >= 2 ? 3 : (diagonal == 1 ? 2 : 1);
}

uint8_t zeroCodingHh(int horizontalPlusVertical, int diagonal) {
    if (diagonal >= 3) return 9;
    if (diagonal == 2) return horizontalPlusVertical >= 1 ? 8 : 7;
    if (diagonal == 1) return horizontalPlusVertical >= 2 ? 6 : (horizontalPlusVertical == 1 ? 5 : 4);
    return horizontalPlusVertical >= 2 ? 3 : (horizontalPlusVertical == 1 ? 2 : 1);
}

// Contribution of one direction: +1 positive only, -1 negative only, 0 none or both.
int signContribution(unsigned positive, unsigned negative) {
    // Both bits set cancel to 0.
    return static_cast<int>(positive) - static_cast<int>(negative);
}

}  // namespace

void buildTier1ContextTables(Tier1ContextTables* tables) {
    for (unsigned neighbours = 0; neighbours < 256; ++neighbours) {
        int horizontal = countBits(neighbours, kWest | kEast);
        int vertical = countBits(neighbours, kNorth | kSouth);
        int diagonal = countBits(neighbours, kNorthWest | kNorthEast | kSouthWest | kSouthEast);
        tables->zeroCoding[kZeroCodingLlLh][neighbours] = zeroCodingLlLh(horizontal, vertical, diagonal);
        tables->zeroCoding[kZeroCodingHl][neighbours] = zeroCodingLlLh(vertical, horizontal, diagonal);
        tables->zeroCoding[kZeroCodingHh][neighbours] = zeroCodingHh(horizontal + vertical, diagonal);
    }
    // Rows: h = +1, 0, -1; columns: v = -1, 0, +1 (context, inverted).
    static const uint32_t kSignByContribution[3][3] = {
        {12, 13, 14},
        {11 | kSignInvertBit, 10, 11},
        {14 | kSignInvertBit, 13 | kSignInvertBit, 12 | kSignInvertBit},
    };
    for (unsigned index = 0; index < 16; ++index) {
        int vertical = signContribution(index & 1u, (index >> 1) & 1u);
        int horizontal = signContribution((index >> 2) & 1u, (index >> 3) & 1u);
        // Bits 0..3 are vertical +, vertical -, horizontal +, horizontal -; e.g. index 10 gives
        // vertical -1 and horizontal -1, so row 2, column 0: context 14, inverted.
        tables->sign[index] = kSignByContribution[1 - horizontal][vertical + 1];
    }
}

}  // namespace corvane
