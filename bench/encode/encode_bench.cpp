// A small encoder driver over the public JP2_Compress_* interface for the
// encoding benchmark: reads an 8-bit grey or RGB PNG row by row as the
// encoder asks for lines (one tile, so lines are asked in order), writes a
// raw codestream, lossless or irreversible under a size target given as a
// ratio to the raw sample bytes or as bytes.
//   encode_bench IN.png OUT.j2k [RATIO | =BYTES]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "jp2_codec.h"

namespace {

// Holds the libpng reader state and one decoded row. current is -1 until the first row is read.
// The destructor releases the libpng structs and closes the file, even when openPng failed
// partway.
struct PngRows {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    uint32_t width = 0, height = 0, channels = 0;
    std::vector<uint8_t> row;
    int64_t current = -1;  // the row held in `row`

    ~PngRows() {
        if (png) png_destroy_read_struct(&png, &info, nullptr);
        if (file) std::fclose(file);
    }
};

// The transforms request 8-bit samples, drop alpha, expand palettes to RGB and widen small grey
// depths to 8 bits; after png_read_update_info, the channel count reflects them. Interlaced files
// are refused because rows are read once, in order. It succeeds only for one or three channels.
bool openPng(const char* path, PngRows* rows) {
    rows->file = std::fopen(path, "rb");
    if (!rows->file) return false;
    rows->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    rows->info = png_create_info_struct(rows->png);
    if (setjmp(png_jmpbuf(rows->png))) return false;
    png_init_io(rows->png, rows->file);
    png_read_info(rows->png, rows->info);
    png_set_strip_16(rows->png);
    png_set_strip_alpha(rows->png);
    png_set_palette_to_rgb(rows->png);
    png_set_expand_gray_1_2_4_to_8(rows->png);
    png_read_update_info(rows->png, rows->info);
    rows->width = png_get_image_width(rows->png, rows->info);
    rows->height = png_get_image_height(rows->png, rows->info);
    rows->channels = png_get_channels(rows->png, rows->info);
    if (png_get_interlace_type(rows->png, rows->info) != PNG_INTERLACE_NONE) return false;
    rows->row.resize(size_t{rows->width} * rows->channels);
    return rows->channels == 1 || rows->channels == 3;
}

// Rows only move forward: a y behind the held row returns a negative code. Otherwise it reads on
// until row y is held, then copies count samples of one component from the interleaved row,
// starting at column x. Example: with 3 channels, component 1 and x 2, it reads bytes 7, 10, 13
// and so on.
int32_t readLine(void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* rows = static_cast<PngRows*>(context);
    if (y < rows->current) return -1000;
    // Re-armed on every call because png_read_row may longjmp on corrupt data; that path returns a
    // different negative code.
    if (setjmp(png_jmpbuf(rows->png))) return -1001;
    while (rows->current < static_cast<int64_t>(y)) {
        png_read_row(rows->png, rows->row.data(), nullptr);
        ++rows->current;
    }
    auto* out = static_cast<uint8_t*>(samples);
    for (uint32_t i = 0; i < count; ++i) out[i] = rows->row[size_t{x + i} * rows->channels + component];
    return 0;
}

// Seeks to the given offset before each write, so the encoder may write parts out of order or
// rewrite earlier bytes.
int32_t writeBytes(const void* bytes, uint32_t offset, uint32_t count, void* context) {
    FILE* file = static_cast<FILE*>(context);
    if (std::fseek(file, offset, SEEK_SET) != 0) return -2000;
    return std::fwrite(bytes, 1, count, file) == count ? 0 : -2001;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: encode_bench IN.png OUT.j2k [RATIO | =BYTES]\n");
        return 2;
    }
    PngRows rows;
    if (!openPng(argv[1], &rows)) {
        std::fprintf(stderr, "encode_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    FILE* output = std::fopen(argv[2], "wb");
    if (!output) return 1;
    // Example: 512x512 RGB gives 786432 raw bytes; a ratio of 20 makes the target 39321.6 bytes,
    // while "=50000" sets 50000 bytes directly.
    const double rawBytes = double(rows.width) * rows.height * rows.channels;
    double target = 0;
    if (argc > 3) target = argv[3][0] == '=' ? std::atof(argv[3] + 1) : rawBytes / std::atof(argv[3]);
    JP2_Compress_Handle handle = nullptr;
    // Once a call fails, the set lambda skips every later property, so status keeps the first
    // error.
    JP2_Error status = JP2_Compress_Start(&handle, nullptr, nullptr, nullptr, nullptr, static_cast<int32_t>(rows.channels));
    auto set = [&](int32_t property, intptr_t value, int32_t component = -1) {
        if (status == JP2_OK) status = JP2_Compress_SetProp(handle, property, value, -1, component);
    };
    set(JP2_Prop_Width, rows.width);
    set(JP2_Prop_Height, rows.height);
    set(JP2_Prop_BitDepth, 8);
    set(JP2_Prop_ColourSpace, rows.channels == 3 ? JP2_ColourSpace_Colour : JP2_ColourSpace_Grey);
    // With no positive target, the reversible flag and the target size are left at the encoder's
    // own settings.
    if (target > 0) {
        set(JP2_Prop_Reversible, 0);
        set(JP2_Prop_TargetSize, static_cast<intptr_t>(target));
    }
    set(JP2_Prop_InputCallback, reinterpret_cast<intptr_t>(readLine));
    set(JP2_Prop_InputContext, reinterpret_cast<intptr_t>(&rows));
    set(JP2_Prop_OutputCallback, reinterpret_cast<intptr_t>(writeBytes));
    set(JP2_Prop_OutputContext, reinterpret_cast<intptr_t>(output));
    if (status == JP2_OK) status = JP2_Compress_Image(handle);
    // End runs whenever a handle exists, even after a failure; its own error is reported only if
    // nothing failed earlier.
    if (handle) {
        const JP2_Error ended = JP2_Compress_End(handle);
        if (status == JP2_OK) status = ended;
    }
    std::fclose(output);
    if (status != JP2_OK) {
        std::fprintf(stderr, "encode_bench: status %d\n", status);
        return 1;
    }
    return 0;
}
