// Alpha planes as PNG image data, made by hand: samples of any depth packed
// MSB first, rows split into Adam7 passes, each row filtered with a chosen
// PNG filter. libpng reads the same data back as the judge of the making.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "jng_file_builder.h"

namespace jngtest {

struct Pass {
    int xOrigin, yOrigin, xStep, yStep;
};

inline std::vector<Pass> PassesFor(bool interlaced) {
    if (!interlaced) {
        return {{0, 0, 1, 1}};
    }
    return {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
}

inline int PassColumns(const Pass& p, int width) {
    return width > p.xOrigin ? (width - p.xOrigin + p.xStep - 1) / p.xStep : 0;
}
inline int PassRows(const Pass& p, int height) {
    return height > p.yOrigin ? (height - p.yOrigin + p.yStep - 1) / p.yStep : 0;
}

inline int PaethOf(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Filters `row` (packed samples) against `above` with PNG filter `type`;
// types above 4 leave the bytes as they are, as a reader treats them.
inline Bytes FilterRow(int type, const Bytes& row, const Bytes& above, size_t distance) {
    Bytes out(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        const int a = i >= distance ? row[i - distance] : 0;
        const int b = above[i];
        const int c = i >= distance ? above[i - distance] : 0;
        int predictor = 0;
        switch (type) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: predictor = PaethOf(a, b, c); break;
        default: break;
        }
        out[i] = static_cast<uint8_t>(row[i] - predictor);
    }
    return out;
}

// The filtered rows of a grey plane of `depth` bits (samples < 2^depth), the
// filter of each row chosen by `filterOf(rowIndex)` over all rows of all passes.
template <class FilterOf>
Bytes FilteredGreyRows(const std::vector<uint16_t>& samples, int width, int height, int depth, bool interlaced,
                       FilterOf filterOf) {
    Bytes rows;
    int rowIndex = 0;
    const size_t distance = depth == 16 ? 2 : 1;
    for (const Pass& pass : PassesFor(interlaced)) {
        const int columns = PassColumns(pass, width);
        if (columns == 0) {
            continue;
        }
        const size_t rowBytes = (static_cast<size_t>(columns) * depth + 7) / 8;
        Bytes above(rowBytes, 0);
        for (int r = 0; r < PassRows(pass, height); ++r) {
            const int y = pass.yOrigin + r * pass.yStep;
            Bytes packed(rowBytes, 0);
            for (int i = 0; i < columns; ++i) {
                const uint16_t sample = samples[static_cast<size_t>(y) * width + pass.xOrigin + i * pass.xStep];
                if (depth == 16) {
                    packed[2 * i] = static_cast<uint8_t>(sample >> 8);
                    packed[2 * i + 1] = static_cast<uint8_t>(sample);
                } else {
                    const size_t bit = static_cast<size_t>(i) * depth;
                    packed[bit / 8] |= static_cast<uint8_t>(sample << (8 - depth - bit % 8));
                }
            }
            const int type = filterOf(rowIndex++);
            rows.push_back(static_cast<uint8_t>(type));
            const Bytes filtered = FilterRow(type, packed, above, distance);
            rows.insert(rows.end(), filtered.begin(), filtered.end());
            above = packed;
        }
    }
    return rows;
}

// The samples libpng reads from a PNG file made of this IHDR and IDAT data.
inline std::vector<uint16_t> LibpngGreySamples(const Bytes& idat, int width, int height, int depth,
                                               bool interlaced) {
    JngFileBuilder png;  // the same chunk layout, under the PNG signature
    Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBigEndian32(ihdr, static_cast<uint32_t>(width));
    PutBigEndian32(ihdr, static_cast<uint32_t>(height));
    for (uint8_t byte : {static_cast<uint8_t>(depth), uint8_t{0}, uint8_t{0}, uint8_t{0},
                         static_cast<uint8_t>(interlaced ? 1 : 0)}) {
        ihdr.push_back(byte);
    }
    png.Chunk("IHDR", ihdr).Chunk("IDAT", idat).End();
    file.insert(file.end(), png.File().begin() + 8, png.File().end());

    // libpng's errors leave as exceptions, so that no longjmp skips the
    // destructors of this function's objects.
    png_structp reader = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, nullptr,
        [](png_structp, png_const_charp text) { throw std::runtime_error(text); }, nullptr);
    png_infop info = png_create_info_struct(reader);
    struct Source {
        const Bytes* bytes;
        size_t at;
    } source{&file, 0};
    std::vector<uint16_t> samples(static_cast<size_t>(width) * height);
    Bytes pixels;
    std::vector<png_bytep> rows(height);
    png_set_read_fn(reader, &source, [](png_structp p, png_bytep out, png_size_t count) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        if (s->bytes->size() - s->at < count) {
            png_error(p, "read past the end");
        }
        std::memcpy(out, s->bytes->data() + s->at, count);
        s->at += count;
    });
    try {
        png_read_info(reader, info);
        png_set_interlace_handling(reader);
        png_read_update_info(reader, info);
        const size_t rowBytes = png_get_rowbytes(reader, info);
        pixels.resize(rowBytes * height);
        for (int y = 0; y < height; ++y) {
            rows[y] = pixels.data() + y * rowBytes;
        }
        png_read_image(reader, rows.data());
    } catch (...) {
        png_destroy_read_struct(&reader, &info, nullptr);
        throw;
    }
    png_destroy_read_struct(&reader, &info, nullptr);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* row = rows[y];
            uint16_t value;
            if (depth == 16) {
                value = static_cast<uint16_t>(row[2 * x] << 8 | row[2 * x + 1]);
            } else {
                const size_t bit = static_cast<size_t>(x) * depth;
                value = static_cast<uint16_t>((row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1));
            }
            samples[static_cast<size_t>(y) * width + x] = value;
        }
    }
    return samples;
}

}  // namespace jngtest
