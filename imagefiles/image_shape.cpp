/*
 * Converts between a sample maximum and its bit depth, capped at 32.
 */
#include "imagefiles/image_shape.h"

namespace imagefiles {

int depthOf(uint32_t maximum) {
    int bits = 1;
    while (bits < 32 && maximumOfDepth(bits) < maximum) ++bits;
    return bits;
}

uint32_t maximumOfDepth(int depth) {
    return depth >= 32 ? UINT32_MAX : (uint32_t{1} << depth) - 1;
}

}  // namespace imagefiles
