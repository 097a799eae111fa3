// The JNG loader/saver of the image library: one object that reads a whole
// JNG stream into a TypedBitmap and writes one back.
#pragma once

#include <cstdint>

#include "ResourceLoader/Image/JngFormat.h"
#include "ResourceLoader/Image/JngSaver.h"
#include "ovk/Utils/LLoader_Image.h"

namespace ovk {

class JngLoader final : public LLoader_Image, private JngSaver {
public:
    bool ReadInfo(UInputStream& stream, TypedBitmap& bitmap) override;
    // The colour or grey image as its JPEG stream gives it (Gray8 or Rgbx8),
    // with the alpha channel merged in (Rgba8 or GrayAlpha8). `flags` are
    // ignored.
    bool Load(UInputStream& stream, TypedBitmap& bitmap, int32_t flags) override;
    // Options of a kind other than JngSaveOptions leave the JNG defaults.
    bool Save(UOutputStream& stream, TypedBitmap& bitmap, const ImageSaveOptions& options) override;
    bool CanLoad(UInputStream& stream) override;
    bool CanSave(PixelFormat format) override;

private:
    // The signature and JHDR; fills `bitmap` with the header's size and format.
    bool ReadHeader(UInputStream& stream, const String& name, TypedBitmap& bitmap,
                    jng::Header& header);
    bool DecodeAlpha(const jng::Header& header, const uint8_t* data, size_t length,
                     const String& name, const Bitmap& image, TypedBitmap& alpha);
};

}  // namespace ovk
