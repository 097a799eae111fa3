// The decoding half of LLoader_Image_PNG_Base.
#include <cstring>

#include "ResourceLoader/Image/Adam7.h"
#include "ResourceLoader/Image/DecodeLimits.h"
#include "ResourceLoader/Image/Inflater.h"
#include "ResourceLoader/Image/LLoader_Image_PNG_Base.h"
#include "ResourceLoader/Image/LoaderMessages.h"
#include "ResourceLoader/Image/PngFilters.h"
#include "ovk/Utils/UManagedBuffer.h"

namespace ovk {

namespace {

constexpr uint8_t kGreyColourType = 0;
constexpr uint8_t kNoInterlace = 0;
constexpr uint8_t kAdam7Interlace = 1;

// These are the bit depths PNG allows for grey images.
bool IsGreyDepth(uint8_t depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
}

// Example: 5 columns at depth 2 take (10 + 7) / 8 = 2 bytes.
size_t RowBytes(size_t columns, size_t bitsPerPixel) { return (columns * bitsPerPixel + 7) / 8; }

// Bytes of all filtered rows, a filter byte at the start of each.
size_t FilteredSize(const png::InterlacePass* passes, int passCount, size_t width, size_t height,
                    size_t bitsPerPixel) {
    size_t total = 0;
    for (int p = 0; p < passCount; ++p) {
        const size_t columns = passes[p].Columns(width);
        // A pass with no columns contributes neither rows nor filter bytes.
        if (columns != 0) {
            total += passes[p].Rows(height) * (1 + RowBytes(columns, bitsPerPixel));
        }
    }
    return total;
}

bool IsZlibDeflateHeader(uint8_t cmf, uint8_t flg) {
    // The low nibble must be 8, and the two bytes read as one big-endian number must be a multiple
    // of 31. For example, 0x78DA is 30938 = 31 * 998.
    return (cmf & 0x0F) == 8 && (cmf * 256u + flg) % 31 == 0;
}

// Places the samples of one unfiltered row of a pass into the image.
void StoreRow(const uint8_t* row, size_t columns, uint8_t depth, const png::InterlacePass& pass,
              size_t y, size_t width, uint8_t* pixels) {
    if (depth == 16) {
        uint16_t* out = reinterpret_cast<uint16_t*>(pixels);
        for (size_t i = 0; i < columns; ++i) {
            const size_t x = pass.xOrigin + i * pass.xStep;
            // Samples are big-endian in the stream and are stored as host-order 16-bit values.
            out[y * width + x] = static_cast<uint16_t>(row[2 * i] << 8 | row[2 * i + 1]);
        }
        return;
    }
    // Stretches a sample to 0..255. At depth 2 the scale is 85, so sample 3 becomes 255. At depth
    // 8 the scale is 1.
    const unsigned scale = 255u / ((1u << depth) - 1u);
    const unsigned mask = (1u << depth) - 1u;
    for (size_t i = 0; i < columns; ++i) {
        const size_t bit = i * depth;
        // The first sample of a byte sits in its high bits. At depth 2 the second sample has shift
        // 8 - 2 - 2 = 4.
        const unsigned shift = 8u - depth - static_cast<unsigned>(bit % 8);
        const unsigned sample = (row[bit / 8] >> shift) & mask;
        const size_t x = pass.xOrigin + i * pass.xStep;
        pixels[y * width + x] = static_cast<uint8_t>(sample * scale);
    }
}

}  // namespace

bool LLoader_Image_PNG_Base::DecodeImageData(const PngImageHeader& header, const uint8_t* data,
                                             size_t length, const String& streamName,
                                             TypedBitmap& target) {
    // Only an unknown interlace method is reported. The other rejections below return false
    // silently.
    if (header.interlace != kNoInterlace && header.interlace != kAdam7Interlace) {
        ReportMessage(streamName, message::kInterlaceUnsupported);
        return false;
    }
    if (header.colourType != kGreyColourType || !IsGreyDepth(header.bitDepth) || header.width == 0 ||
        header.height == 0 || header.width > kMaxImageDimension ||
        header.height > kMaxImageDimension) {
        return false;
    }
    const size_t width = header.width;
    const size_t height = header.height;
    const size_t bitsPerPixel = header.bitDepth;
    // This is the byte step back to the left neighbour: 1 below depth 8, 1 at depth 8 and 2 at
    // depth 16.
    const size_t filterDistance = bitsPerPixel < 8 ? 1 : bitsPerPixel / 8;
    const png::InterlacePass* passes = header.interlace == kAdam7Interlace ? png::kAdam7 : &png::kWholeImage;
    const int passCount = header.interlace == kAdam7Interlace ? 7 : 1;

    if (length < 2 || !IsZlibDeflateHeader(data[0], data[1])) {
        ReportMessage(streamName, message::kNotDeflate);
        return false;
    }
    if ((data[1] & 0x20) != 0) {
        ReportMessage(streamName, message::kDictionary);
    }
    const size_t filteredSize = FilteredSize(passes, passCount, width, height, bitsPerPixel);
    // The expected size is checked against the compressed length before the buffer is allocated.
    if (!IsBackedByData(filteredSize, length - 2, kDeflateMaxExpansion)) {
        return false;
    }
    UManagedBuffer filtered(filteredSize);
    Inflater inflater;
    // Inflation skips the two header bytes, and the inflated size must equal the expected filtered
    // size exactly.
    if (!inflater.Inflate(data + 2, length - 2, filtered.Data(), filteredSize) ||
        inflater.BytesWritten() != filteredSize) {
        return false;
    }

    const size_t bytesPerPixel = header.bitDepth == 16 ? 2 : 1;
    Bitmap& bitmap = target.ResetBitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    target.SetFormat(header.bitDepth == 16 ? Gray16 : Gray8);
    uint8_t* pixels = bitmap.AllocatePixels(width * height * bytesPerPixel, 0);

    // Sized for a full-width row, the widest any pass has. It stands in for the row above the
    // first row of every pass.
    UManagedBuffer zeroRow(RowBytes(width, bitsPerPixel));
    std::memset(zeroRow.Data(), 0, zeroRow.Size());
    uint8_t* cursor = filtered.Data();
    for (int p = 0; p < passCount; ++p) {
        const png::InterlacePass& pass = passes[p];
        const size_t columns = pass.Columns(width);
        if (columns == 0) {
            continue;
        }
        const size_t rowBytes = RowBytes(columns, bitsPerPixel);
        const uint8_t* previous = zeroRow.Data();
        // Rows are unfiltered in place inside `filtered`, so `previous` always points at a row
        // that is already restored.
        for (size_t r = 0; r < pass.Rows(height); ++r) {
            const uint8_t filter = cursor[0];
            uint8_t* row = cursor + 1;
            png::Unfilter(filter, row, previous, rowBytes, filterDistance);
            // Row r of a pass is image row yOrigin + r * yStep, and StoreRow spreads the row's
            // columns across x in the same way.
            StoreRow(row, columns, header.bitDepth, pass, pass.yOrigin + r * pass.yStep, width, pixels);
            previous = row;
            cursor += 1 + rowBytes;
        }
    }
    return true;
}

}  // namespace ovk
