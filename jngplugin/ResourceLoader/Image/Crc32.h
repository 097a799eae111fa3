// CRC-32 of PNG and ISO 3309: reflected polynomial 0xEDB88320, all-ones
// start, complemented result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovk {

// Continues `previous`, the CRC of the bytes before `data` (0 for none), so
// that a chunk's CRC can be taken over its type and then its data.
uint32_t Crc32(const uint8_t* data, size_t length, uint32_t previous);

}  // namespace ovk
