// A bitmap with its pixel format. Owns the bitmap, which may be absent.
#pragma once

#include <cstdint>

#include "ResourceLoader/Image/Bitmap.h"
#include "ResourceLoader/Image/PixelFormat.h"
#include "ovk/Utils/UManagedObject.h"

namespace ovk {

class TypedBitmap : public UManagedObject {
public:
    TypedBitmap() noexcept = default;
    ~TypedBitmap();
    TypedBitmap(const TypedBitmap&) = delete;
    TypedBitmap& operator=(const TypedBitmap&) = delete;

    PixelFormat Format() const noexcept { return format_; }
    void SetFormat(PixelFormat format) noexcept { format_ = format; }
    const PixelFormatInfo& FormatInfo() const noexcept { return GetPixelFormatInfo(format_); }

    Bitmap* GetBitmap() noexcept { return bitmap_; }
    const Bitmap* GetBitmap() const noexcept { return bitmap_; }

    // Destroys the bitmap held, with its pixels, and holds a new one of this
    // size without pixels.
    Bitmap& ResetBitmap(int32_t width, int32_t height);
    void Clear() noexcept;

private:
    PixelFormat format_ = Rgba8;
    Bitmap* bitmap_ = nullptr;
};

}  // namespace ovk
