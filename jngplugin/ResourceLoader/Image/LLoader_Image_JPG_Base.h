// The JPEG side of the image library, on the IJG library: whole JPEG streams
// decoded from memory into a TypedBitmap and encoded from one into a byte
// array. libjpeg's errors leave as ErrorDescription.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ResourceLoader/Image/JngSaveOptions.h"
#include "ResourceLoader/Image/TypedBitmap.h"
#include "ovk/Utils/UArray.h"

struct jpeg_common_struct;

namespace ovk {

class LLoader_Image_JPG_Base {
public:
    // libjpeg's error exit: throws "Error during JPEG decompression" (for
    // compression too; the text is historical).
    [[noreturn]] static void IJG_ErrorAndAbort(jpeg_common_struct* info);

protected:
    // Decodes into `target`, replacing its bitmap and format: Gray8 for a
    // grey stream, Rgbx8 for colour. False, without touching `target`, for a
    // stream of another number of components or one larger than the plug-in
    // takes or than its data can describe.
    bool DecodeJpeg(const uint8_t* data, size_t length, TypedBitmap& target);

    // A baseline JPEG of a Rgbx8 bitmap (colour) or any one-byte format (grey)
    // at the quality of `options.imageCompression`; with a COM marker holding
    // the option texts when there are any. Replaces what `output` held. False
    // for any other format, or a bitmap whose pixels are missing.
    bool EncodeJpeg(const TypedBitmap& bitmap, const JngSaveOptions& options,
                    UArray<uint8_t>& output);
};

}  // namespace ovk
