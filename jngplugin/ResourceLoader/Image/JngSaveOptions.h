// The choices a JNG file is written with: ten optional texts, the JPEG
// compression of the image and of the alpha channel (0 best quality, 1
// smallest file), and how the alpha channel is coded.
#pragma once

#include <cstdint>

#include "ResourceLoader/Image/ImageSaveOptions.h"
#include "ovk/Utils/String.h"
#include "ovk/Utils/UArray.h"

namespace ovk {

class JngSaveOptions : public ImageSaveOptions {
public:
    enum TextKey : int32_t {
        Title, Author, Description, Copyright, CreationTime,
        Software, Disclaimer, Warning, Source, Comment,
        kTextCount
    };

    static const char* Keyword(TextKey key) noexcept;

    // The compression as the JPEG encoder's quality: the float arithmetic is
    // part of the file format's history, so it is kept exactly.
    static int32_t QualityFor(float compression) noexcept;

    bool HasText() const noexcept;
    // keyword, 0, value, 0 for every text that is set, in keyword order.
    UArray<uint8_t> TextBlock() const;

    String text[kTextCount];
    float imageCompression = 0.25f;
    bool alphaAsJpeg = false;
    float alphaCompression = 0.25f;
};

}  // namespace ovk
