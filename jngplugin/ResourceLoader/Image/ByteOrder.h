// Unaligned little-endian loads and stores of 64-bit words, the unit in which
// the deflate bit streams are read and written.
#pragma once

#include <cstdint>
#include <cstring>

namespace ovk {
namespace deflate {

inline uint64_t LoadLittleEndian64(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

inline void StoreLittleEndian64(uint8_t* bytes, uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    std::memcpy(bytes, &word, sizeof word);
}

}  // namespace deflate
}  // namespace ovk
