/*
 * Reads a JNG stream into a TypedBitmap. ReadHeader checks the signature and the CRC of the JHDR
 * chunk, and sets the bitmap's size and pixel format. Load then reads the rest of the stream into
 * memory and gathers JDAT data and alpha data (IDAT or JDAA) across chunks up to IEND or JSEP. It
 * decodes the JPEG image, decodes the alpha plane and merges the two. ReadInfo runs only the
 * header step, Save hands the work to SaveJng, and CanLoad peeks at the signature and steps back.
 */
#include "ResourceLoader/Image/JngLoader.h"

#include <cstring>

#include "ResourceLoader/Image/AlphaMerge.h"
#include "ResourceLoader/Image/Crc32.h"
#include "ResourceLoader/Image/LoaderMessages.h"
#include "ovk/Utils/UManagedBuffer.h"

namespace ovk {

namespace {

// Chunk data collected from several chunks, in file order.
class ChunkData {
public:
    // Sized once for the worst case, since Append checks no bounds. Load gives each collector the
    // size of the whole chunk area, and chunks never overlap, so the total appended stays within
    // it.
    explicit ChunkData(size_t capacity) : bytes_(capacity) {}

    void Append(const uint8_t* data, size_t length) {
        std::memcpy(bytes_.Data() + fill_, data, length);
        fill_ += length;
    }
    const uint8_t* Data() const { return bytes_.Data(); }
    size_t Length() const { return fill_; }

private:
    UManagedBuffer bytes_;
    size_t fill_ = 0;
};

// Picks the format the decoded bitmap gets from the colour type. A depth of 12 picks the 16-bit
// formats, except for grey with alpha, which is always GrayAlpha8. Any other colour type value is
// refused.
bool FormatForHeader(const jng::Header& header, PixelFormat& format) {
    const bool twelveBit = header.imageDepth == 12;
    switch (header.colourType) {
    case jng::kGrey:
        format = twelveBit ? Gray16 : Gray8;
        return true;
    case jng::kColour:
        format = twelveBit ? Rgba16 : Rgbx8;
        return true;
    case jng::kGreyAlpha:
        format = GrayAlpha8;
        return true;
    case jng::kColourAlpha:
        format = twelveBit ? Rgba16 : Rgba8;
        return true;
    default:
        return false;
    }
}

// False when the decoder left no bitmap, so a missing plane counts as a mismatch.
bool SameSize(const Bitmap& first, const Bitmap* second) {
    return second != nullptr && first.Width() == second->Width() &&
           first.Height() == second->Height();
}

}  // namespace

bool JngLoader::ReadHeader(UInputStream& stream, const String& name, TypedBitmap& bitmap,
                           jng::Header& header) {
    uint8_t signature[8] = {};
    if (stream.Read(signature, 8) != 8 || std::memcmp(signature, jng::kSignature, 8) != 0) {
        ReportMessage(name, message::kNotJng);
        return false;
    }
    uint8_t lengthAndType[8] = {};
    // A short read leaves zeros here, which never match JHDR, so the type check also refuses a
    // truncated stream.
    stream.Read(lengthAndType, 8);
    if (!jng::IsType(lengthAndType + 4, jng::kHeaderChunk)) {
        ReportMessage(name, message::kFirstChunkNotHeader);
        return false;
    }
    uint8_t dataAndCrc[jng::kHeaderDataLength + 4] = {};
    stream.Read(dataAndCrc, sizeof dataAndCrc);
    // The CRC covers the chunk type and the data but not the length word; the type's CRC is passed
    // in when the data's CRC is taken.
    const uint32_t crc = Crc32(dataAndCrc, jng::kHeaderDataLength, Crc32(lengthAndType + 4, 4, 0));
    if (crc != jng::ReadBigEndian32(dataAndCrc + jng::kHeaderDataLength)) {
        ReportMessage(name, message::kHeaderCrc);
        return false;
    }
    header = jng::ParseHeader(dataAndCrc);
    // The size is set before the colour type is checked, so a refused type still leaves the bitmap
    // resized.
    bitmap.ResetBitmap(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height));
    PixelFormat format;
    if (!FormatForHeader(header, format)) {
        ReportMessage(name, message::kUnknownColourType);
        return false;
    }
    bitmap.SetFormat(format);
    return true;
}

bool JngLoader::ReadInfo(UInputStream& stream, TypedBitmap& bitmap) {
    String name;
    stream.GetName(name);
    jng::Header header;
    return ReadHeader(stream, name, bitmap, header);
}

bool JngLoader::Load(UInputStream& stream, TypedBitmap& bitmap, int32_t) {
    String name;
    stream.GetName(name);
    jng::Header header;
    if (!ReadHeader(stream, name, bitmap, header)) {
        return false;
    }

    // Everything after the JHDR is read into one buffer; a stream with nothing left fails without
    // a message.
    const int64_t remaining = stream.GetSize() - stream.GetPosition();
    if (remaining <= 0) {
        return false;
    }
    UManagedBuffer chunks(static_cast<size_t>(remaining));
    const int64_t read = stream.Read(chunks.Data(), remaining);
    // A failed read counts as zero bytes, which the first check of the loop then refuses.
    const size_t end = read > 0 ? static_cast<size_t>(read) : 0;
    ChunkData jpeg(end);
    ChunkData alpha(end);
    const uint8_t* const bytes = chunks.Data();
    size_t cursor = 0;
    for (;;) {
        // Twelve bytes are the length, type and CRC words of the smallest chunk. Checking this
        // first keeps `end - cursor - 12` below from wrapping, and a stream that ends before IEND
        // or JSEP fails here.
        if (end - cursor < 12) {
            return false;
        }
        const uint32_t length = jng::ReadBigEndian32(bytes + cursor);
        const uint8_t* type = bytes + cursor + 4;
        // Example: with 40 bytes left, a chunk may carry at most 28 data bytes. The CRC word is
        // skipped, not checked.
        if (length > end - cursor - 12) {
            return false;
        }
        const uint8_t* data = bytes + cursor + 8;
        // Chunks of other types are passed over. All JDAT data is joined in file order, and so is
        // the data of IDAT and JDAA chunks together.
        if (jng::IsType(type, jng::kImageChunk)) {
            jpeg.Append(data, length);
        } else if (jng::IsType(type, jng::kPngAlphaChunk) || jng::IsType(type, jng::kJpegAlphaChunk)) {
            alpha.Append(data, length);
        }
        cursor += 12 + size_t{length};
        // The end chunk's own 12 bytes are consumed before leaving, and nothing after it is looked
        // at.
        if (jng::IsType(type, jng::kEndChunk) || jng::IsType(type, jng::kSeparatorChunk)) {
            break;
        }
    }

    if (!DecodeJpeg(jpeg.Data(), jpeg.Length(), bitmap)) {
        return false;
    }
    // Without the alpha bit, any alpha chunks collected are ignored.
    if (!header.HasAlpha()) {
        return true;
    }
    TypedBitmap alphaPlane;
    if (header.alphaCompression != jng::kAlphaPng && header.alphaCompression != jng::kAlphaJpeg) {
        ReportMessage(name, message::kAlphaTypeUnsupported);
        return false;
    }
    // Every failure of DecodeAlpha is reported as kAlphaCorrupt here.
    if (!DecodeAlpha(header, alpha.Data(), alpha.Length(), name, *bitmap.GetBitmap(), alphaPlane)) {
        ReportMessage(name, message::kAlphaCorrupt);
        return false;
    }
    MergeAlpha(bitmap, alphaPlane);
    return true;
}

// The plane must match the image pixel for pixel: a JDAA stream or a JHDR of
// another size than the JDAT stream is refused, not stretched or cut.
bool JngLoader::DecodeAlpha(const jng::Header& header, const uint8_t* data, size_t length,
                            const String& name, const Bitmap& image, TypedBitmap& alpha) {
    if (header.alphaCompression == jng::kAlphaPng) {
        // A plane of another size is refused before anything is inflated for
        // it; a bad interlace method still gets its own message first.
        const bool sameSize = header.width == static_cast<uint32_t>(image.Width()) &&
                              header.height == static_cast<uint32_t>(image.Height());
        if (!sameSize && header.alphaInterlace <= 1) {
            return false;
        }
        const PngImageHeader png{header.width,     header.height,      header.alphaDepth, 0, 0,
                                 header.alphaFilter, header.alphaInterlace};
        // Checked again after decoding, since a successful decode must also have produced a bitmap
        // of the image's size.
        return DecodeImageData(png, data, length, name, alpha) && SameSize(image, alpha.GetBitmap());
    }
    // A JDAA plane must decode to single-channel Gray8; a colour JPEG is refused.
    return DecodeJpeg(data, length, alpha) && alpha.Format() == Gray8 &&
           SameSize(image, alpha.GetBitmap());
}

bool JngLoader::Save(UOutputStream& stream, TypedBitmap& bitmap, const ImageSaveOptions& options) {
    const auto* jngOptions = dynamic_cast<const JngSaveOptions*>(&options);
    if (jngOptions != nullptr) {
        return SaveJng(stream, bitmap, *jngOptions);
    }
    const JngSaveOptions defaults;
    return SaveJng(stream, bitmap, defaults);
}

bool JngLoader::CanLoad(UInputStream& stream) {
    uint8_t signature[8] = {};
    const int64_t read = stream.Read(signature, 8);
    // Steps back by what was actually read, so a short stream is also left where it started.
    stream.SkipBack(read);
    return read == 8 && std::memcmp(signature, jng::kSignature, 8) == 0;
}

bool JngLoader::CanSave(PixelFormat format) { return IsSavedFormat(format); }

}  // namespace ovk
