#include <cstring>

#include "signal/sample_conversion.h"

namespace corvane {
namespace {

uint16_t swapped16(uint16_t value) {
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}

uint32_t swapped32(uint32_t value) {
    return (value << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

}  // namespace

// Samples are written as 8-, 16- or 32-bit units according to precision, and a precision above 32
// writes nothing. Each unit is stored with memcpy, so `out` needs no alignment; each output unit
// is 1, 2 or 4 bytes wide.
void packSamples(const int32_t* row, uint32_t count, uint32_t precision, bool swapBytes, uint8_t* out) {
    if (precision <= 8) {
        for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(row[i]);
    } else if (precision <= 16) {
        for (uint32_t i = 0; i < count; ++i) {
            // The cast keeps only the low 16 bits, so a row value of -1 is written as 0xFFFF.
            uint16_t word = static_cast<uint16_t>(row[i]);
            if (swapBytes) word = swapped16(word);
            std::memcpy(out + 2 * uint64_t{i}, &word, 2);
        }
    } else if (precision <= 32) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t word = static_cast<uint32_t>(row[i]);
            // Byte order is reversed, so 0x11223344 becomes 0x44332211.
            if (swapBytes) word = swapped32(word);
            std::memcpy(out + 4 * uint64_t{i}, &word, 4);
        }
    }
}

}  // namespace corvane
