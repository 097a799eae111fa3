// Reads a PNG's stored samples with libpng's own interface and no transforms
// but the byte order, as an oracle for what plughost wrote.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace pngoracle {

// Reads a PNG file's stored samples through libpng's classic read interface into a flat vector,
// along with the header's size, depth and channel count and the depth an sBIT chunk names.
// readStored fills a StoredPng that tests then index with at().
struct StoredPng {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, channels = 0;
    int significantBits = 0;   // from sBIT, 0 without one
    std::vector<uint32_t> samples;  // interleaved, row after row
    // The index is (y * width + x) * channels + channel; for example, width 6 with 3 channels puts
    // (x 1, y 2, channel 0) at (12 + 1) * 3 = 39.
    uint32_t at(png_uint_32 x, png_uint_32 y, int channel) const {
        return samples[(static_cast<std::size_t>(y) * width + x) * static_cast<std::size_t>(channels) +
                       static_cast<std::size_t>(channel)];
    }
};

inline bool readStored(const std::string& path, StoredPng* image) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    std::vector<uint8_t> pixels;
    // libpng reports errors by longjmp to this point, so this branch releases the read structures
    // and the file and reports failure; rows and pixels are declared before it so they are still
    // in scope.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    image->bitDepth = png_get_bit_depth(png, info);
    image->channels = png_get_channels(png, info);
    png_color_8p significant = nullptr;
    // Only one significant-bit count is kept: the grey entry when it is nonzero, otherwise the red
    // entry.
    if (png_get_sBIT(png, info, &significant) && significant) image->significantBits = significant->gray ? significant->gray : significant->red;
    std::size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * image->height);
    rows.resize(image->height);
    for (png_uint_32 y = 0; y < image->height; ++y) rows[y] = pixels.data() + rowBytes * y;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    // The sample count is width * height * channels, computed in size_t so large images don't
    // overflow 32 bits.
    std::size_t count = static_cast<std::size_t>(image->width) * image->height * static_cast<std::size_t>(image->channels);
    image->samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // 16-bit samples are assembled most significant byte first, as PNG stores them, so bytes
        // 0x0F, 0xFF give 4095; other depths take one byte per sample.
        image->samples[i] = image->bitDepth == 16 ? (pixels[2 * i] << 8 | pixels[2 * i + 1]) : pixels[i];
    }
    return true;
}

}  // namespace pngoracle
