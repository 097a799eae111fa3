// Pixel formats of the image library and their descriptor table. A pixel's
// bytes per pixel is the sum of its six bit widths over eight.
#pragma once

#include <cstdint>

namespace ovk {

enum PixelFormat : int32_t {
    Rgba8 = 0,       // alpha, blue, green, red
    Rgbx8 = 1,       // 0xFF, blue, green, red
    Rg16 = 2,
    Rgba16 = 3,      // alpha, blue, green, red; 16 bits each
    Alpha8 = 4,
    Gray8 = 5,
    Gray16 = 6,      // host byte order
    GrayAlpha8 = 7,  // alpha, gray
    R16F = 8,
    Rg16F = 9,
    Rgba16F = 10,
    R32F = 11,
    Rg32F = 12,
    Rgba32F = 13,
};

constexpr int32_t kPixelFormatCount = 14;

struct PixelFormatInfo {
    int32_t code;
    int32_t padBits, grayBits, alphaBits, c1Bits, c2Bits, c3Bits;
    int32_t channels;  // stored channels, the pad included
    int32_t isFloat;

    int32_t TotalBits() const noexcept {
        return padBits + grayBits + alphaBits + c1Bits + c2Bits + c3Bits;
    }
    int32_t BytesPerPixel() const noexcept { return TotalBits() / 8; }
};

// The row of `code`; a code outside the table yields a row of zeros.
const PixelFormatInfo& GetPixelFormatInfo(int32_t code) noexcept;

}  // namespace ovk
