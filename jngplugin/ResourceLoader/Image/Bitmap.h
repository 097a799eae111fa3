// An image in memory: width x height pixels, rows top to bottom, packed
// without gaps. The bitmap does not know its pixel format; whoever allocates
// its pixels says how many bytes they take. A bitmap may hold no pixels yet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ovk/Utils/UManagedBuffer.h"
#include "ovk/Utils/UManagedObject.h"

namespace ovk {

class Bitmap : public UManagedObject {
public:
    Bitmap(int32_t width, int32_t height) noexcept : width_(width), height_(height) {}

    int32_t Width() const noexcept { return width_; }
    int32_t Height() const noexcept { return height_; }
    size_t PixelCount() const noexcept;

    uint8_t* Pixels() noexcept { return pixels_.Data(); }
    const uint8_t* Pixels() const noexcept { return pixels_.Data(); }
    size_t PixelBytes() const noexcept { return pixels_.Size(); }
    bool HasPixels() const noexcept { return !pixels_.Empty(); }

    // Replaces the pixels with `size` bytes, each set to `fill`; the old ones
    // are freed first.
    uint8_t* AllocatePixels(size_t size, uint8_t fill);
    void ReplacePixels(UManagedBuffer&& pixels) noexcept;

private:
    int32_t width_;
    int32_t height_;
    UManagedBuffer pixels_;
};

}  // namespace ovk
