/*
 * Descriptor rows are indexed directly by format code, so each row must sit at its own code's
 * position.
 */
#include "ResourceLoader/Image/PixelFormat.h"

namespace ovk {

namespace {

// Columns are code, then pad, gray, alpha, c1, c2 and c3 bits, then channels and a float flag. For
// Rgbx8, 8 + 8 + 8 + 8 = 32 bits gives 4 bytes per pixel.
const PixelFormatInfo kTable[kPixelFormatCount] = {
    {Rgba8, 0, 0, 8, 8, 8, 8, 4, 0},
    {Rgbx8, 8, 0, 0, 8, 8, 8, 4, 0},
    {Rg16, 0, 0, 0, 0, 16, 16, 2, 0},
    {Rgba16, 0, 0, 16, 16, 16, 16, 4, 0},
    {Alpha8, 0, 0, 8, 0, 0, 0, 1, 0},
    {Gray8, 0, 8, 0, 0, 0, 0, 1, 0},
    {Gray16, 0, 16, 0, 0, 0, 0, 1, 0},
    {GrayAlpha8, 0, 8, 8, 0, 0, 0, 2, 0},
    {R16F, 0, 0, 0, 0, 0, 16, 1, 1},
    {Rg16F, 0, 0, 0, 0, 16, 16, 2, 1},
    {Rgba16F, 0, 0, 16, 16, 16, 16, 4, 1},
    {R32F, 0, 0, 0, 0, 0, 32, 1, 1},
    {Rg32F, 0, 0, 0, 0, 32, 32, 2, 1},
    {Rgba32F, 0, 0, 32, 32, 32, 32, 4, 1},
};

const PixelFormatInfo kUnknown = {0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

const PixelFormatInfo& GetPixelFormatInfo(int32_t code) noexcept {
    return code >= 0 && code < kPixelFormatCount ? kTable[code] : kUnknown;
}

}  // namespace ovk
