// The encoding half of LLoader_Image_PNG_Base.
#include <cstring>

#include "ResourceLoader/Image/Adler32.h"
#include "ResourceLoader/Image/Deflater.h"
#include "ResourceLoader/Image/LLoader_Image_PNG_Base.h"
#include "ResourceLoader/Image/PngFilters.h"
#include "ovk/Utils/UManagedBuffer.h"

namespace ovk {

namespace {

// CMF: deflate with a 32 KiB window; FLG: the "maximum compression" level,
// chosen so that CMF * 256 + FLG is a multiple of 31.
constexpr uint8_t kZlibHeader[2] = {0x78, 0xDA};

}  // namespace

void LLoader_Image_PNG_Base::EncodeImageData(const TypedBitmap& plane, UArray<uint8_t>& output) {
    const Bitmap& bitmap = *plane.GetBitmap();
    const size_t width = static_cast<size_t>(bitmap.Width());
    const size_t height = static_cast<size_t>(bitmap.Height());
    const uint8_t* pixels = bitmap.Pixels();

    // Each row takes one filter byte plus one byte per pixel, because the plane must use a
    // one-byte format.
    UManagedBuffer filtered(height * (1 + width));
    UManagedBuffer zeroRow(width);
    std::memset(zeroRow.Data(), 0, width);
    const uint8_t* previous = zeroRow.Data();
    for (size_t y = 0; y < height; ++y) {
        uint8_t* out = filtered.Data() + y * (1 + width);
        out[0] = png::kFilterPaeth;
        const uint8_t* row = pixels + y * width;
        // Distance 1 matches the one byte per pixel.
        png::PaethFilter(row, previous, out + 1, width, 1);
        // The next row predicts from these raw pixels, not from their filtered bytes.
        previous = row;
    }

    // The zlib header goes in first, so the Deflater's output lands right after it.
    const int32_t headerAt = output.Add(2);
    std::memcpy(output.Data() + headerAt, kZlibHeader, 2);
    Deflater deflater;
    deflater.Deflate(filtered.Data(), filtered.Size(), output);
    // The zlib trailer is the Adler-32 of the uncompressed filtered bytes, written most
    // significant byte first.
    const uint32_t adler = Adler32(filtered.Data(), filtered.Size());
    const int32_t trailerAt = output.Add(4);
    uint8_t* trailer = output.Data() + trailerAt;
    trailer[0] = static_cast<uint8_t>(adler >> 24);
    trailer[1] = static_cast<uint8_t>(adler >> 16);
    trailer[2] = static_cast<uint8_t>(adler >> 8);
    trailer[3] = static_cast<uint8_t>(adler);
}

}  // namespace ovk
