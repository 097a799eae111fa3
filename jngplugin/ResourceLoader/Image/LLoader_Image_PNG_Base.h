// The PNG side of the image library as the JNG alpha channel needs it: zlib-
// wrapped, filtered, optionally Adam7-interlaced grey image data of depth 1
// to 16 decoded into a bitmap, and 8-bit grey planes encoded as such data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ResourceLoader/Image/TypedBitmap.h"
#include "ovk/Utils/String.h"
#include "ovk/Utils/UArray.h"

namespace ovk {

struct PngImageHeader {
    uint32_t width;
    uint32_t height;
    uint8_t bitDepth;
    uint8_t colourType;
    uint8_t compression;
    uint8_t filter;
    uint8_t interlace;
};

class LLoader_Image_PNG_Base {
protected:
    // Replaces `target` with the decoded image: Gray16 (host order) for depth
    // 16, otherwise Gray8 with the samples scaled to 0..255. Messages about
    // the interlace method and the zlib header name `streamName`. False on
    // anything it cannot decode exactly, including data that ends early or
    // runs on.
    bool DecodeImageData(const PngImageHeader& header, const uint8_t* data, size_t length,
                         const String& streamName, TypedBitmap& target);

    // The zlib stream of the Paeth-filtered rows of a one-byte-per-pixel
    // bitmap, appended to `output`: header 0x78 0xDA, deflate data, Adler-32.
    void EncodeImageData(const TypedBitmap& plane, UArray<uint8_t>& output);
};

}  // namespace ovk
