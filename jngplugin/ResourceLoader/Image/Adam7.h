// The seven passes of PNG's Adam7 interlacing, and the size of a pass.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovk {
namespace png {

struct InterlacePass {
    uint32_t xOrigin, yOrigin, xStep, yStep;

    size_t Columns(size_t width) const noexcept {
        return width > xOrigin ? (width - xOrigin + xStep - 1) / xStep : 0;
    }
    size_t Rows(size_t height) const noexcept {
        return height > yOrigin ? (height - yOrigin + yStep - 1) / yStep : 0;
    }
};

constexpr InterlacePass kAdam7[7] = {
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
};

// A whole image as one pass, for images without interlacing.
constexpr InterlacePass kWholeImage = {0, 0, 1, 1};

}  // namespace png
}  // namespace ovk
