// Integer sample arithmetic modulo 2^32, as a 32-bit machine does it: values
// out of range (from damaged data) come out wrong but never undefined.
#pragma once

#include <cstdint>

namespace corvane {

inline int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrappingSubtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// floor(value / 2^shift), written with shifts of non-negative values only;
// compilers turn it into one arithmetic shift.
inline int32_t floorShift(int32_t value, uint32_t shift) {
    return value < 0 ? ~(~value >> shift) : value >> shift;
}

}  // namespace corvane
