// PNG row filters (none, Sub, Up, Average, Paeth) over bytes, with `distance`
// the bytes per pixel (at least 1) and `previous` the row above, all zero for
// the first row of an image or interlace pass.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovk {
namespace png {

enum FilterType : uint8_t { kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3, kFilterPaeth = 4 };

uint8_t PaethPredictor(uint8_t left, uint8_t up, uint8_t upperLeft) noexcept;

// Undoes `filter` on `row` in place; a type above Paeth leaves the row as it is.
void Unfilter(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t length,
              size_t distance) noexcept;

// Writes the Paeth differences of `row` to `out`.
void PaethFilter(const uint8_t* row, const uint8_t* previous, uint8_t* out, size_t length,
                 size_t distance) noexcept;

}  // namespace png
}  // namespace ovk
