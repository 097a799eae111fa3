// The machine's byte order, the default order of samples in both directions.
#pragma once

#include <cstdint>

#include "jp2_codec.h"

namespace corvane {

inline uint32_t machineByteOrder() {
    const uint32_t one = 1;
    return *reinterpret_cast<const uint8_t*>(&one) == 1 ? JP2_ByteOrder_LeastSignificantFirst
                                                        : JP2_ByteOrder_MostSignificantFirst;
}

}  // namespace corvane
