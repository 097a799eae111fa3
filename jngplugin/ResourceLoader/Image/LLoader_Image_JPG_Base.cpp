/*
 * Decodes a whole JPEG held in memory into a Gray8 or Rgbx8 TypedBitmap with libjpeg. The scoped
 * Decompressor pairs create with destroy and installs the throwing error manager, and the memory
 * source feeds the stream. Every suspension, which with a fixed block can only mean the data
 * ended, becomes the same exception as a libjpeg error. The size and component checks run before
 * the target is touched.
 */
#include "ResourceLoader/Image/LLoader_Image_JPG_Base.h"

#include "ResourceLoader/Image/DecodeLimits.h"
#include "ResourceLoader/Image/JpegManagers.h"
#include "ovk/Utils/ErrorDescription.h"

namespace ovk {

namespace {

// Destroys the decompressor on every way out, exceptions included.
class Decompressor {
public:
    Decompressor() {
        // The error manager must be set before jpeg_create_decompress, which can already report
        // errors through it.
        info.err = jpeg::InstallErrorManager(errors_);
        jpeg_create_decompress(&info);
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct info;

private:
    // Kept inside the same object as `info`, so it lives as long as the decompressor that points
    // at it.
    jpeg_error_mgr errors_;
};

// libjpeg suspends instead of failing when the source runs dry; here that
// only ever means the stream is cut short, which is an error like any other.
[[noreturn]] void AbortTruncated(jpeg_decompress_struct& info) {
    LLoader_Image_JPG_Base::IJG_ErrorAndAbort(reinterpret_cast<j_common_ptr>(&info));
}

}  // namespace

void LLoader_Image_JPG_Base::IJG_ErrorAndAbort(jpeg_common_struct*) {
    throw ErrorDescription(ErrorDescription::UNKNOWN, "Error during JPEG decompression",
                           "LLoader_Image_JPG_Base::IJG_ErrorAndAbort",
                           ".\\Image\\LLoader_Image_JPG_Base", 35);
}

bool LLoader_Image_JPG_Base::DecodeJpeg(const uint8_t* data, size_t length,
                                        TypedBitmap& target) {
    Decompressor decompressor;
    jpeg_decompress_struct& info = decompressor.info;
    jpeg_source_mgr source;
    jpeg::InstallMemorySource(info, source, data, length);

    // With TRUE as the second argument, anything but JPEG_HEADER_OK here means the header was cut
    // short.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        AbortTruncated(info);
    }
    if (info.image_width > kMaxImageDimension || info.image_height > kMaxImageDimension) {
        return false;
    }
    jpeg_calc_output_dimensions(&info);
    PixelFormat format;
    if (info.output_components == 1 && info.out_color_space == JCS_GRAYSCALE) {
        format = Gray8;
    } else if (info.output_components == 3) {
        format = Rgbx8;
    } else {
        return false;
    }
    const size_t width = info.output_width;
    const size_t height = info.output_height;
    const size_t bytesPerPixel = format == Gray8 ? 1 : 4;
    // Example: a 100 by 50 colour image needs 100 * 50 * 4 = 20000 bytes, and it is refused when
    // `length` bytes at kJpegMaxExpansion cannot back that many.
    if (!IsBackedByData(width * height * bytesPerPixel, length, kJpegMaxExpansion)) {
        return false;
    }

    // From here on, failures throw instead of returning false, and by then `target` already holds
    // the new, incomplete bitmap.
    Bitmap& bitmap = target.ResetBitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    target.SetFormat(format);
    if (!jpeg_start_decompress(&info)) {
        AbortTruncated(info);
    }
    uint8_t* pixels = bitmap.AllocatePixels(width * height * bytesPerPixel, 0xFF);
    if (format == Gray8) {
        for (size_t y = 0; y < height; ++y) {
            // Grey output is one byte per pixel, so libjpeg writes each row straight into the
            // bitmap.
            JSAMPROW row = pixels + y * width;
            if (jpeg_read_scanlines(&info, &row, 1) != 1) {
                AbortTruncated(info);
            }
        }
    } else {
        // Colour rows arrive as three bytes per pixel. They pass through this single reused buffer
        // and are then widened to four bytes.
        UArray<uint8_t> scanline;
        scanline.Add(static_cast<int32_t>(width * 3));
        JSAMPROW row = scanline.Data();
        for (size_t y = 0; y < height; ++y) {
            if (jpeg_read_scanlines(&info, &row, 1) != 1) {
                AbortTruncated(info);
            }
            uint8_t* out = pixels + y * width * 4;
            const uint8_t* in = scanline.Data();
            for (size_t x = 0; x < width; ++x, in += 3, out += 4) {
                // Input bytes 10, 20, 30 become the pixel FF 1E 14 0A, because the source bytes
                // are stored in reverse order after the 0xFF byte.
                out[0] = 0xFF;
                out[1] = in[2];
                out[2] = in[1];
                out[3] = in[0];
            }
        }
    }
    // Every row has arrived; a stream that ends without its EOI marker still
    // gave the whole image.
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace ovk
