/*
 * PNG row filtering over bytes: the Paeth predictor shared by both directions, in-place reversal
 * of each filter type for decoding, and the forward Paeth filter for encoding.
 */
#include "ResourceLoader/Image/PngFilters.h"

namespace ovk {
namespace png {

namespace {

int Distance(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

uint8_t PaethPredictor(uint8_t left, uint8_t up, uint8_t upperLeft) noexcept {
    const int estimate = int{left} + up - upperLeft;
    const int toLeft = Distance(estimate, left);
    const int toUp = Distance(estimate, up);
    const int toUpperLeft = Distance(estimate, upperLeft);
    // Ties favour left, then up. For left 10, up 20 and upper-left 15, the estimate is 15 and the
    // distances are 5, 5 and 0, so upper-left wins.
    if (toLeft <= toUp && toLeft <= toUpperLeft) {
        return left;
    }
    return toUp <= toUpperLeft ? up : upperLeft;
}

void Unfilter(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t length,
              size_t distance) noexcept {
    switch (filter) {
    case kFilterSub:
        // The first `distance` bytes have no left neighbour and stay unchanged. Each later byte
        // adds one that is already restored, which is why the loop must run forward.
        for (size_t i = distance; i < length; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + row[i - distance]);
        }
        break;
    case kFilterUp:
        for (size_t i = 0; i < length; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + previous[i]);
        }
        break;
    case kFilterAverage:
        for (size_t i = 0; i < length; ++i) {
            const int left = i >= distance ? row[i - distance] : 0;
            // The sum is taken in int, so 200 and 200 average to 200 instead of wrapping.
            row[i] = static_cast<uint8_t>(row[i] + ((left + previous[i]) >> 1));
        }
        break;
    case kFilterPaeth:
        for (size_t i = 0; i < length; ++i) {
            const uint8_t left = i >= distance ? row[i - distance] : 0;
            const uint8_t upperLeft = i >= distance ? previous[i - distance] : 0;
            row[i] = static_cast<uint8_t>(row[i] + PaethPredictor(left, previous[i], upperLeft));
        }
        break;
    default:
        break;
    }
}

void PaethFilter(const uint8_t* row, const uint8_t* previous, uint8_t* out, size_t length,
                 size_t distance) noexcept {
    for (size_t i = 0; i < length; ++i) {
        // Predicts from the unfiltered `row` and `previous`, never from `out`, so callers must
        // pass the raw row above.
        const uint8_t left = i >= distance ? row[i - distance] : 0;
        const uint8_t upperLeft = i >= distance ? previous[i - distance] : 0;
        out[i] = static_cast<uint8_t>(row[i] - PaethPredictor(left, previous[i], upperLeft));
    }
}

}  // namespace png
}  // namespace ovk
