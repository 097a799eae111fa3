// Integer helpers for reference-grid coordinates, computed in 64 bits so that
// shifts by up to 32 and sums near 2^32 cannot wrap.
#pragma once

#include <cstdint>

namespace corvane {

inline uint64_t ceilDivide(uint64_t value, uint64_t divisor) {
    return (value + divisor - 1) / divisor;
}

inline uint64_t ceilShift(uint64_t value, uint32_t shift) {
    return (value + (uint64_t{1} << shift) - 1) >> shift;
}

inline uint32_t clampToU32(uint64_t value) {
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

inline uint32_t clampU32(uint32_t value, uint32_t low, uint32_t high) {
    return value < low ? low : (value > high ? high : value);
}

inline uint32_t minU32(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

inline uint32_t maxU32(uint32_t a, uint32_t b) {
    return a > b ? a : b;
}

}  // namespace corvane
