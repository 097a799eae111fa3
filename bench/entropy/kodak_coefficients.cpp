/*
 * Turns a PNG into code-blocks of wavelet coefficients: readLuma converts RGB pixels into a luma
 * plane centred on zero, and codeBlocksOf runs repeated levels of in-place 5/3 lifting on it. Each
 * level lifts every row and then every column of the current low region, leaving the new low band
 * in its top-left quadrant, and then cuts the three high bands into blocks of up to 64x64. The
 * final low band is cut last. addBandBlocks stores each block as bordered, column-major
 * sign-magnitude words and counts its magnitude bit planes.
 */
#include "kodak_coefficients.h"

#include <png.h>

#include <cstdio>

#include "entropy/code_block_layout.h"

namespace bench {
namespace {

// One level of the reversible 5/3 lifting on a strided line, with symmetric
// extension; the low half ends up first, the high half after it.
void liftLine(int32_t* line, size_t stride, uint32_t length, std::vector<int32_t>* work) {
    // A line with fewer than two samples is left as it is.
    if (length < 2) return;
    std::vector<int32_t>& x = *work;
    x.resize(length);
    for (uint32_t i = 0; i < length; ++i) x[i] = line[i * stride];
    // Mirrors without repeating the end sample: index -1 reads 1, and index length reads length -
    // 2.
    auto at = [&](int64_t i) {
        if (i < 0) i = -i;
        if (i >= length) i = 2 * (int64_t{length} - 1) - i;
        return x[static_cast<size_t>(i)];
    };
    // Odd positions become high samples and even ones low: a length of 5 gives 3 low and 2 high.
    std::vector<int32_t> high(length / 2), low((length + 1) / 2);
    for (uint32_t i = 0; i < high.size(); ++i) {
        high[i] = x[2 * i + 1] - ((at(2 * int64_t{i}) + at(2 * int64_t{i} + 2)) >> 1);
    }
    // At the ends the high samples are clamped rather than mirrored.
    auto highAt = [&](int64_t i) {
        if (i < 0) i = 0;
        if (i >= static_cast<int64_t>(high.size())) i = static_cast<int64_t>(high.size()) - 1;
        return high[static_cast<size_t>(i)];
    };
    for (uint32_t i = 0; i < low.size(); ++i) low[i] = x[2 * i] + ((highAt(int64_t{i} - 1) + highAt(i) + 2) >> 2);
    for (uint32_t i = 0; i < low.size(); ++i) line[i * stride] = low[i];
    for (uint32_t i = 0; i < high.size(); ++i) line[(low.size() + i) * stride] = high[i];
}

// Edge blocks shrink to the band's remaining width and height. Column x's sample y goes to word (x
// + 1) * (height + 2) + y + 1, so the words that assign zeroed and no sample overwrites form the
// border.
void addBandBlocks(const std::vector<int32_t>& plane, uint32_t stride, uint32_t x0, uint32_t y0, uint32_t x1,
                   uint32_t y1, int zeroCodingTable, std::vector<BenchBlock>* blocks) {
    for (uint32_t by = y0; by < y1; by += 64) {
        for (uint32_t bx = x0; bx < x1; bx += 64) {
            BenchBlock block;
            block.width = std::min(64u, x1 - bx);
            block.height = std::min(64u, y1 - by);
            block.zeroCodingTable = zeroCodingTable;
            block.words.assign(corvane::codeBlockWords(block.width, block.height), 0);
            uint32_t all = 0;
            for (uint32_t x = 0; x < block.width; ++x) {
                for (uint32_t y = 0; y < block.height; ++y) {
                    const int32_t value = plane[(by + y) * size_t{stride} + bx + x];
                    // The magnitude is the absolute value, and a negative sign is carried
                    // separately in kSignBit.
                    const uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -value : value);
                    all |= magnitude;
                    block.words[(x + 1) * (block.height + 2) + y + 1] = magnitude | (value < 0 ? corvane::kSignBit : 0);
                }
            }
            block.planes = 0;
            while (all >> block.planes) ++block.planes;
            blocks->push_back(std::move(block));
        }
    }
}

}  // namespace

// The RGB format makes grey files expand to three equal channels. Luma is (R + 2G + B) / 4 - 128,
// which lies between -128 and 127; white gives 127.
bool readLuma(const std::string& path, uint32_t* width, uint32_t* height, std::vector<int32_t>* luma,
              std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        *error = path + ": " + image.message;
        return false;
    }
    *width = image.width;
    *height = image.height;
    luma->resize(size_t{image.width} * image.height);
    for (size_t i = 0; i < luma->size(); ++i) {
        const uint8_t* rgb = &pixels[3 * i];
        (*luma)[i] = ((rgb[0] + 2 * rgb[1] + rgb[2]) >> 2) - 128;
    }
    return true;
}

std::vector<BenchBlock> codeBlocksOf(const std::vector<int32_t>& luma, uint32_t width, uint32_t height,
                                     uint32_t levels) {
    std::vector<int32_t> plane = luma;
    std::vector<int32_t> work;
    std::vector<BenchBlock> blocks;
    uint32_t w = width, h = height;
    // Stops early once either side of the low band is down to one sample.
    for (uint32_t level = 0; level < levels && w > 1 && h > 1; ++level) {
        // Rows use stride 1 within a full image row, while columns use the image width as their
        // stride; only the top-left w by h region is transformed.
        for (uint32_t y = 0; y < h; ++y) liftLine(&plane[y * size_t{width}], 1, w, &work);
        for (uint32_t x = 0; x < w; ++x) liftLine(&plane[x], width, h, &work);
        // An odd side keeps the extra sample in the low band: w = 5 gives lowW = 3.
        const uint32_t lowW = (w + 1) / 2, lowH = (h + 1) / 2;
        addBandBlocks(plane, width, lowW, 0, w, lowH, 1, &blocks);     // HL
        addBandBlocks(plane, width, 0, lowH, lowW, h, 0, &blocks);     // LH
        addBandBlocks(plane, width, lowW, lowH, w, h, 2, &blocks);     // HH
        w = lowW;
        h = lowH;
    }
    addBandBlocks(plane, width, 0, 0, w, h, 0, &blocks);
    return blocks;
}

}  // namespace bench
