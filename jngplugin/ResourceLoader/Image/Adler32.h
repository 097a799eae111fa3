// Adler-32 of RFC 1950, the checksum that ends a zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovk {

uint32_t Adler32(const uint8_t* data, size_t length);

}  // namespace ovk
