// The encoding half of LLoader_Image_JPG_Base.
#include <cstring>

#include "ResourceLoader/Image/JpegManagers.h"
#include "ResourceLoader/Image/LLoader_Image_JPG_Base.h"

namespace ovk {

namespace {

// Owns a libjpeg compression object for one encode. The error manager is set before
// jpeg_create_compress, as libjpeg requires, and jpeg_destroy_compress runs on every way out of
// EncodeJpeg.
class Compressor {
public:
    Compressor() {
        info.err = jpeg::InstallErrorManager(errors_);
        jpeg_create_compress(&info);
    }
    ~Compressor() { jpeg_destroy_compress(&info); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    jpeg_compress_struct info;

private:
    // Must live as long as `info`, whose err field points at it.
    jpeg_error_mgr errors_;
};

}  // namespace

bool LLoader_Image_JPG_Base::EncodeJpeg(const TypedBitmap& bitmap, const JngSaveOptions& options,
                                        UArray<uint8_t>& output) {
    const Bitmap* image = bitmap.GetBitmap();
    const PixelFormatInfo& format = bitmap.FormatInfo();
    // Rgbx8 is the only colour format taken; any other format must have one byte per pixel and is
    // encoded as greyscale.
    const bool colour = bitmap.Format() == Rgbx8;
    if (image == nullptr || (!colour && format.BytesPerPixel() != 1) || image->Width() <= 0 ||
        image->Height() <= 0) {
        return false;
    }
    const size_t width = static_cast<size_t>(image->Width());
    const size_t height = static_cast<size_t>(image->Height());
    const size_t bytesPerPixel = colour ? 4 : 1;
    // Divides rather than multiplies, so the check cannot overflow. Example: a 100 by 50 Rgbx8
    // image needs 20000 bytes.
    if (image->PixelBytes() / bytesPerPixel / width < height) {
        return false;
    }

    Compressor compressor;
    jpeg_compress_struct& info = compressor.info;
    jpeg::ArrayDestination destination;
    jpeg::InstallArrayDestination(info, destination, output);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    // jpeg_set_defaults reads in_color_space, so the colour fields must be set before it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, JngSaveOptions::QualityFor(options.imageCompression), FALSE);
    jpeg_start_compress(&info, TRUE);
    // The texts go into one COM marker, written after jpeg_start_compress and before the first
    // scanline, where libjpeg allows markers.
    if (options.HasText()) {
        const UArray<uint8_t> text = options.TextBlock();
        jpeg_write_marker(&info, JPEG_COM, text.Data(), static_cast<unsigned int>(text.Num()));
    }

    const uint8_t* pixels = image->Pixels();
    UArray<uint8_t> scanline;
    if (colour) {
        scanline.Add(static_cast<int32_t>(width * 3));
    }
    for (size_t y = 0; y < height; ++y) {
        JSAMPROW row;
        if (colour) {
            const uint8_t* in = pixels + y * width * 4;
            uint8_t* out = scanline.Data();
            for (size_t x = 0; x < width; ++x, in += 4, out += 3) {
                // Each 4-byte pixel gives red from byte 3, green from byte 2 and blue from byte 1;
                // byte 0 is dropped.
                out[0] = in[3];
                out[1] = in[2];
                out[2] = in[1];
            }
            row = scanline.Data();
        } else {
            // libjpeg's rows are not const, but compression only reads them.
            row = const_cast<uint8_t*>(pixels + y * width);
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace ovk
