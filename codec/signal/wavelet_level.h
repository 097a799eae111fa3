// What the wavelet transforms share: where the samples of one level lie in the
// interleaved plane, and the mirror that extends a signal past its ends.
#pragma once

#include <cstdint>

namespace corvane {

// A level whose samples are 2^32 apart holds at most the one sample at the
// grid origin, which is low-pass in both directions and left as it is, so no
// level beyond this count changes anything.
constexpr uint32_t kMaxSynthesisLevels = 32;

// The samples taking part in level `shift`: those whose absolute coordinates
// are multiples of 2^shift.
struct LevelView {
    uint64_t origin;        // plane index of the first one
    uint64_t columnStep;    // plane distance between neighbours in a row
    uint64_t rowStep;       // and in a column
    uint32_t columns, rows;
    uint32_t columnParity;  // 1 when the first column is a high-pass one
    uint32_t rowParity;
};

// False when the level has no row or no column in the plane.
inline bool levelView(uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t shift,
                      LevelView* view) {
    const uint64_t spacing = uint64_t{1} << shift;
    const uint64_t mask = spacing - 1;
    const uint64_t firstColumn = (spacing - (x0 & mask)) & mask;
    const uint64_t firstRow = (spacing - (y0 & mask)) & mask;
    view->columns = static_cast<uint32_t>((mask - firstColumn + width) >> shift);
    view->rows = static_cast<uint32_t>((mask - firstRow + height) >> shift);
    if (view->columns == 0 || view->rows == 0) return false;
    view->columnParity = static_cast<uint32_t>(((x0 + firstColumn) >> shift) & 1);
    view->rowParity = static_cast<uint32_t>(((y0 + firstRow) >> shift) & 1);
    view->columnStep = spacing;
    view->rowStep = spacing * width;
    view->origin = firstRow * width + firstColumn;
    return true;
}

// Index of sample `index` of a signal of `count` >= 2 samples extended
// symmetrically about its first and last sample, as often as needed.
inline uint32_t mirroredIndex(int64_t index, uint32_t count) {
    const int64_t period = 2 * (int64_t{count} - 1);
    int64_t folded = index % period;
    if (folded < 0) folded += period;
    return static_cast<uint32_t>(folded < count ? folded : period - folded);
}

}  // namespace corvane
