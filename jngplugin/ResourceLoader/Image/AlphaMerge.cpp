/*
 * Merges an alpha plane into an image pixel by pixel. AlphaSamples reads the alpha at whichever
 * width the image needs, and it is written into each pixel's first byte or sample. For
 * single-channel gray it goes into a new interleaved buffer instead.
 */
#include "ResourceLoader/Image/AlphaMerge.h"

#include <cstring>
#include <utility>

namespace ovk {

namespace {

class AlphaSamples {
public:
    explicit AlphaSamples(const TypedBitmap& alpha)
        : bytes_(alpha.GetBitmap()->Pixels()), wide_(alpha.Format() == Gray16) {}

    // Width changes scale by 257: 65535 / 257 = 255 and 255 x 257 = 65535.
    uint8_t Eight(size_t i) const { return wide_ ? static_cast<uint8_t>(Wide(i) / 257) : bytes_[i]; }
    uint16_t Sixteen(size_t i) const { return wide_ ? Wide(i) : static_cast<uint16_t>(bytes_[i] * 257); }

private:
    uint16_t Wide(size_t i) const {
        uint16_t sample;
        std::memcpy(&sample, bytes_ + 2 * i, sizeof sample);
        return sample;
    }

    const uint8_t* bytes_;
    bool wide_;
};

}  // namespace

void MergeAlpha(TypedBitmap& image, const TypedBitmap& alpha) {
    Bitmap& bitmap = *image.GetBitmap();
    const size_t count = bitmap.PixelCount();
    const AlphaSamples samples(alpha);
    uint8_t* pixels = bitmap.Pixels();
    switch (image.Format()) {
    case Rgbx8:
        for (size_t i = 0; i < count; ++i) {
            pixels[4 * i] = samples.Eight(i);
        }
        image.SetFormat(Rgba8);
        break;
    case Rgba16:
        for (size_t i = 0; i < count; ++i) {
            const uint16_t sample = samples.Sixteen(i);
            // The alpha takes the first two of each pixel's eight bytes.
            std::memcpy(pixels + 8 * i, &sample, sizeof sample);
        }
        break;
    case Alpha8:
    case Gray8: {
        // Each output pixel is alpha then gray, two bytes, and the new buffer replaces the old
        // pixels.
        UManagedBuffer merged(count * 2);
        uint8_t* out = merged.Data();
        for (size_t i = 0; i < count; ++i) {
            out[2 * i] = samples.Eight(i);
            out[2 * i + 1] = pixels[i];
        }
        bitmap.ReplacePixels(std::move(merged));
        image.SetFormat(GrayAlpha8);
        break;
    }
    default:
        break;
    }
}

}  // namespace ovk
