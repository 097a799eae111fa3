/*
 * Writes a bitmap as a JNG stream. SaveJng checks the format and the pixel buffer, then writes the
 * signature, the JHDR built by HeaderFor, an optional tEXt chunk, the alpha plane, the JPEG image
 * and IEND, each as one chunk. Images with alpha are split into separate planes by ExtractPlane.
 * Relabel lets an Rgba8 bitmap pass through the JPEG encoder as Rgbx8 for one call. Every chunk
 * goes through WriteChunk, which frames it with its length and CRC.
 */
#include "ResourceLoader/Image/JngSaver.h"

#include "ResourceLoader/Image/Crc32.h"
#include "ResourceLoader/Image/JngFormat.h"

namespace ovk {

namespace {

// Frames one chunk as a length word, type, data, and a CRC over type and data only. A chunk with
// no data writes only the twelve framing bytes.
void WriteChunk(UOutputStream& stream, const char* type, const uint8_t* data, size_t length) {
    uint8_t word[4];
    jng::WriteBigEndian32(word, static_cast<uint32_t>(length));
    stream.Write(word, 4);
    stream.Write(type, 4);
    if (length != 0) {
        stream.Write(data, static_cast<int64_t>(length));
    }
    const uint32_t crc = Crc32(data, length, Crc32(reinterpret_cast<const uint8_t*>(type), 4, 0));
    jng::WriteBigEndian32(word, crc);
    stream.Write(word, 4);
}

jng::Header HeaderFor(const TypedBitmap& image, const JngSaveOptions& options) {
    const Bitmap& bitmap = *image.GetBitmap();
    jng::Header header{};
    header.width = static_cast<uint32_t>(bitmap.Width());
    header.height = static_cast<uint32_t>(bitmap.Height());
    header.imageDepth = 8;
    header.imageCompression = 8;
    // 8 here although the JPEG stream is always sequential: files have always
    // been written so.
    header.imageInterlace = 8;
    // Alpha8 sets neither flag, so it is saved as a plain grey image with no alpha.
    const bool hasAlpha = image.Format() == Rgba8 || image.Format() == GrayAlpha8;
    const bool colour = image.Format() == Rgba8 || image.Format() == Rgbx8;
    header.colourType = colour ? (hasAlpha ? jng::kColourAlpha : jng::kColour)
                               : (hasAlpha ? jng::kGreyAlpha : jng::kGrey);
    // Without alpha, the alpha fields stay zero from the value-initialised header.
    if (hasAlpha) {
        header.alphaDepth = 8;
        header.alphaCompression = options.alphaAsJpeg ? jng::kAlphaJpeg : jng::kAlphaPng;
    }
    return header;
}

// One byte of every pixel, as a plane of its own.
void ExtractPlane(const TypedBitmap& image, size_t stride, size_t offset, PixelFormat format,
                  TypedBitmap& plane) {
    const Bitmap& source = *image.GetBitmap();
    Bitmap& target = plane.ResetBitmap(source.Width(), source.Height());
    plane.SetFormat(format);
    // `stride` is the source's bytes per pixel and `offset` the byte taken. SaveJng takes alpha
    // from byte 0 of each pixel, and grey from byte 1 of a GrayAlpha8 pixel.
    const size_t count = source.PixelCount();
    uint8_t* out = target.AllocatePixels(count, 0);
    const uint8_t* in = source.Pixels() + offset;
    for (size_t i = 0; i < count; ++i) {
        out[i] = in[i * stride];
    }
}

// Restores the format of a bitmap relabelled for one write.
class Relabel {
public:
    Relabel(TypedBitmap& image, PixelFormat format) : image_(image), original_(image.Format()) {
        image.SetFormat(format);
    }
    // Runs on every way out of the enclosing scope, so the caller's bitmap keeps its Rgba8 label
    // after the write.
    ~Relabel() { image_.SetFormat(original_); }
    Relabel(const Relabel&) = delete;
    Relabel& operator=(const Relabel&) = delete;

private:
    TypedBitmap& image_;
    PixelFormat original_;
};

bool CoversItsPixels(const TypedBitmap& image) {
    const Bitmap* bitmap = image.GetBitmap();
    if (bitmap == nullptr || bitmap->Width() <= 0 || bitmap->Height() <= 0) {
        return false;
    }
    const size_t bytesPerPixel = static_cast<size_t>(image.FormatInfo().BytesPerPixel());
    // Divides instead of multiplying, so a huge pixel count cannot overflow. Example: 4 bytes per
    // pixel and 10 pixels need at least 40 bytes.
    return bitmap->PixelBytes() / bytesPerPixel >= bitmap->PixelCount();
}

}  // namespace

bool JngSaver::IsSavedFormat(PixelFormat format) noexcept {
    return format == Rgba8 || format == Rgbx8 || format == Alpha8 || format == Gray8 ||
           format == GrayAlpha8;
}

bool JngSaver::SaveJng(UOutputStream& stream, TypedBitmap& image, const JngSaveOptions& options) {
    if (!IsSavedFormat(image.Format()) || !CoversItsPixels(image)) {
        return false;
    }
    // Only this write is checked; a stream that accepts nothing fails here before any chunk is
    // written.
    if (stream.Write(jng::kSignature, sizeof jng::kSignature) == 0) {
        return false;
    }
    uint8_t header[jng::kHeaderDataLength];
    jng::SerializeHeader(HeaderFor(image, options), header);
    WriteChunk(stream, jng::kHeaderChunk, header, sizeof header);
    if (options.HasText()) {
        const UArray<uint8_t> text = options.TextBlock();
        WriteChunk(stream, jng::kTextChunk, text.Data(), static_cast<size_t>(text.Num()));
    }

    const PixelFormat format = image.Format();
    // The alpha chunk is written before JDAT.
    if (format == Rgba8 || format == GrayAlpha8) {
        TypedBitmap alpha;
        ExtractPlane(image, format == Rgba8 ? 4 : 2, 0, Alpha8, alpha);
        if (options.alphaAsJpeg) {
            WriteJpegChunk(stream, jng::kJpegAlphaChunk, alpha, options.alphaCompression);
        } else {
            UArray<uint8_t> imageData;
            EncodeImageData(alpha, imageData);
            WriteChunk(stream, jng::kPngAlphaChunk, imageData.Data(),
                       static_cast<size_t>(imageData.Num()));
        }
    }
    if (format == Rgba8) {
        // The encoder takes Rgbx8 as its only colour format, so the Rgba8 image is relabelled and
        // its alpha byte is dropped like padding.
        const Relabel opaque(image, Rgbx8);
        WriteJpegChunk(stream, jng::kImageChunk, image, options.imageCompression);
    } else if (format == GrayAlpha8) {
        TypedBitmap grey;
        ExtractPlane(image, 2, 1, Gray8, grey);
        WriteJpegChunk(stream, jng::kImageChunk, grey, options.imageCompression);
    } else {
        WriteJpegChunk(stream, jng::kImageChunk, image, options.imageCompression);
    }
    WriteChunk(stream, jng::kEndChunk, nullptr, 0);
    return true;
}

void JngSaver::WriteJpegChunk(UOutputStream& stream, const char* type, const TypedBitmap& image,
                              float compression) {
    // Only the compression is set on these options, so the encoder reads the quality from
    // imageCompression whichever plane this is.
    JngSaveOptions compressionOnly;
    compressionOnly.imageCompression = compression;
    UArray<uint8_t> jpeg;
    if (EncodeJpeg(image, compressionOnly, jpeg)) {
        WriteChunk(stream, type, jpeg.Data(), static_cast<size_t>(jpeg.Num()));
    }
}

}  // namespace ovk
