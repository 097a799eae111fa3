/*
 * Implements the Bitmap's pixel count and the allocation and replacement of its pixel buffer.
 */
#include "ResourceLoader/Image/Bitmap.h"

#include <cstring>
#include <utility>

namespace ovk {

// A zero or negative side gives no pixels.
size_t Bitmap::PixelCount() const noexcept {
    if (width_ <= 0 || height_ <= 0) {
        return 0;
    }
    return static_cast<size_t>(width_) * static_cast<size_t>(height_);
}

uint8_t* Bitmap::AllocatePixels(size_t size, uint8_t fill) {
    // Freed before the new buffer is made, so the two are never held at once.
    pixels_.Release();
    UManagedBuffer fresh(size);
    std::memset(fresh.Data(), fill, size);
    pixels_ = std::move(fresh);
    return pixels_.Data();
}

void Bitmap::ReplacePixels(UManagedBuffer&& pixels) noexcept { pixels_ = std::move(pixels); }

}  // namespace ovk
