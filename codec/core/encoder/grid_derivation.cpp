#include "core/encoder/grid_derivation.h"

#include "core/grid_arithmetic.h"

namespace corvane {
namespace {

struct GridRange {
    uint64_t low, high;
};

// The grid sizes g with ceil(g / factor) - ceil(offset / factor) = size.
GridRange rangeFor(uint64_t factor, uint64_t size, uint64_t offset) {
    uint64_t high = (ceilDivide(offset, factor) + size) * factor;
    return GridRange{high - factor + 1, high};
}

// The smallest factor whose range reaches `low`, or 0 when none up to 255 does.
// No factor below (low - offset + 1) / (size + 1) can, since its range ends at
// most at offset + factor * (size + 1) - 1.
uint32_t smallestFactorReaching(uint64_t low, uint64_t size, uint64_t offset) {
    uint64_t first = low > offset ? ceilDivide(low - offset + 1, size + 1) : 1;
    for (uint64_t factor = first < 1 ? 1 : first; factor <= kMaxSamplingFactor; ++factor) {
        if (rangeFor(factor, size, offset).high >= low) return static_cast<uint32_t>(factor);
    }
    return 0;
}

}  // namespace

bool deriveGridAxis(const uint32_t* sizes, uint32_t count, uint64_t offset, uint64_t* grid, uint8_t* factors) {
    uint64_t largest = 0;
    for (uint32_t c = 0; c < count; ++c) largest = sizes[c] > largest ? sizes[c] : largest;
    if (largest == 0) return false;
    for (uint64_t k = 1; k <= kMaxSamplingFactor; ++k) {
        GridRange fit = rangeFor(k, largest, offset);
        bool fits = true;
        for (uint32_t c = 0; c < count && fits; ++c) {
            if (sizes[c] == 0) continue;
            uint32_t factor = smallestFactorReaching(fit.low, sizes[c], offset);
            if (factor == 0) {
                fits = false;
                break;
            }
            if (factors) factors[c] = static_cast<uint8_t>(factor);
            GridRange range = rangeFor(factor, sizes[c], offset);
            fit.low = range.low > fit.low ? range.low : fit.low;
            fit.high = range.high < fit.high ? range.high : fit.high;
            fits = fit.low <= fit.high;
        }
        if (!fits || fit.low > UINT32_MAX) continue;
        *grid = fit.low;
        return true;
    }
    return false;
}

}  // namespace corvane
