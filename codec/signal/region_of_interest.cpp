#include "signal/quantization.h"

namespace corvane {
namespace {

// Thousandths of an extent; sums of thousandths are held below 2^32 so the
// product stays within 64 bits (a sum of 1000 or more already reaches the
// far edge of the image).
int64_t scaledEdge(uint64_t thousandths, uint32_t origin, uint32_t end) {
    const uint64_t extent = end > origin ? end - origin : 0;
    const uint64_t bounded = thousandths > UINT32_MAX ? UINT32_MAX : thousandths;
    return static_cast<int64_t>(origin + bounded * extent / 1000);
}

// The level of the band a position belongs to in the interleaved layout: the
// number of trailing zero bits the two coordinates share, at most `levels`.
uint32_t bandLevelAt(uint32_t x, uint32_t y, uint32_t levels) {
    const uint64_t both = uint64_t{x} | y | (uint64_t{1} << levels);
    uint32_t level = 0;
    while (((both >> level) & 1) == 0) ++level;
    return level;
}

}  // namespace

RegionOfInterest regionOfInterest(uint32_t left, uint32_t top, uint32_t width, uint32_t height, uint32_t xOsiz,
                                  uint32_t yOsiz, uint32_t xSiz, uint32_t ySiz) {
    RegionOfInterest region;
    region.left = scaledEdge(left, xOsiz, xSiz);
    region.right = scaledEdge(uint64_t{left} + width, xOsiz, xSiz);
    region.top = scaledEdge(top, yOsiz, ySiz);
    region.bottom = scaledEdge(uint64_t{top} + height, yOsiz, ySiz);
    return region;
}

bool regionCovers(const RegionOfInterest& region, uint32_t x, uint32_t y, uint32_t levels) {
    const uint32_t bounded = levels > 32 ? 32 : levels;
    const int64_t margin = 2 * (int64_t{bounded} - bandLevelAt(x, y, bounded));
    return x + margin >= region.left && x - margin <= region.right && y + margin >= region.top &&
           y - margin <= region.bottom;
}

}  // namespace corvane
