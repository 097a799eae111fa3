#include "ResourceLoader/Image/Crc32.h"


namespace ovk {

namespace {

// Table k gives the CRC contribution of a byte followed by k zero bytes, so
// that eight bytes are folded per step. Built by the compiler: nothing is
// filled at run time, so there is no first-use race.
struct CrcTables {
    uint32_t entries[8][256];
};

constexpr CrcTables MakeTables() {
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        tables.entries[0][i] = crc;
    }
    for (int k = 1; k < 8; ++k) {
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t before = tables.entries[k - 1][i];
            tables.entries[k][i] = (before >> 8) ^ tables.entries[0][before & 0xFFu];
        }
    }
    return tables;
}

constexpr CrcTables kTables = MakeTables();

uint32_t LoadLittleEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t length, uint32_t previous) {
    const auto& t = kTables.entries;
    uint32_t crc = ~previous;
    while (length >= 8) {
        const uint32_t low = LoadLittleEndian32(data) ^ crc;
        const uint32_t high = LoadLittleEndian32(data + 4);
        crc = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^
              t[4][low >> 24] ^ t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^
              t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
        data += 8;
        length -= 8;
    }
    while (length-- != 0) {
        crc = (crc >> 8) ^ t[0][(crc ^ *data++) & 0xFFu];
    }
    return ~crc;
}

}  // namespace ovk
