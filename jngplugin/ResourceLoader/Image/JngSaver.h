// The writing side of the JNG loader/saver: signature, JHDR, tEXt, the alpha
// channel as IDAT (PNG image data) or JDAA (JPEG), JDAT, IEND, each chunk
// whole, never split.
#pragma once

#include "ResourceLoader/Image/JngSaveOptions.h"
#include "ResourceLoader/Image/LLoader_Image_JPG_Base.h"
#include "ResourceLoader/Image/LLoader_Image_PNG_Base.h"
#include "ResourceLoader/Image/TypedBitmap.h"
#include "ovk/Utils/UOutputStream.h"

namespace ovk {

class JngSaver : protected LLoader_Image_JPG_Base, protected LLoader_Image_PNG_Base {
public:
    // Rgba8, Rgbx8, Alpha8, Gray8 and GrayAlpha8.
    static bool IsSavedFormat(PixelFormat format) noexcept;

    // False when there is nothing to save (no bitmap, pixels missing, a format
    // it does not take) or the signature could not be written; the results of
    // later writes are the stream's to report.
    bool SaveJng(UOutputStream& stream, TypedBitmap& image, const JngSaveOptions& options);

private:
    // Writes nothing when the JPEG encoder does not take the bitmap.
    void WriteJpegChunk(UOutputStream& stream, const char* type, const TypedBitmap& image,
                        float compression);
};

}  // namespace ovk
