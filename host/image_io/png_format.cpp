// PNG through libpng: greyscale or RGB, with or without alpha, 8 or 16 bits.
// libpng reports errors by a long jump, so every call into it runs in a
// function that owns nothing with a destructor.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "image_files.h"

namespace plughost {
namespace {

// Deflate expands a byte into at most 1032, so a PNG's pixels cannot need
// more bytes than this many times the file's size.
constexpr uint64_t kLargestExpansion = 1032;
// libpng is told to refuse images wider or taller than this many pixels (16,777,216).
constexpr png_uint_32 kLargestSide = 1u << 24;
// Caps the memory libpng gives any ancillary chunk at 8 MiB.
constexpr png_alloc_size_t kLargestAncillaryChunk = 8u << 20;

// Shared by the libpng callbacks through the error and io pointers: input and inputAt feed
// readInput, output collects what writeOutput receives, and message keeps the last error text for
// the exception thrown after a failed call.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* input = nullptr;
    std::size_t inputSize = 0, inputAt = 0;
    std::vector<uint8_t>* output = nullptr;
    char message[256] = {};
};

// The pixel layout after libpng's transformations, as readLayout fills it or writePng builds it;
// maximum is the largest sample value the document will hold.
struct PngLayout {
    png_uint_32 width = 0, height = 0;
    int channels = 0, bitDepth = 0;
    bool colour = false, alpha = false;
    std::size_t rowBytes = 0;
    uint32_t maximum = 0;
};

// Saves the text, cut to fit message, then jumps back to the setjmp in readLayout, readRows or
// writeImage, which then answers false.
void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read or a write.
void onWarning(png_structp, png_const_charp) {}

void readInput(png_structp png, png_bytep into, png_size_t count) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // inputAt never exceeds inputSize, so the difference cannot wrap; a short file becomes a
    // libpng error through onError.
    if (state->inputSize - state->inputAt < count) png_error(png, "the file ends early");
    std::memcpy(into, state->input + state->inputAt, count);
    state->inputAt += count;
}

// Appends each block libpng produces to the caller's vector; flushOutput has nothing to do because
// the output stays in memory.
void writeOutput(png_structp png, png_bytep bytes, png_size_t count) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    state->output->insert(state->output->end(), bytes, bytes + count);
}

void flushOutput(png_structp) {}

// Reads the header chunks and chooses transformations so that every sample lands in a byte or a
// 16-bit word, then records the resulting layout. Answers false when libpng fails, with the reason
// in state->message.
bool readLayout(PngState* state, PngLayout* layout) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_set_read_fn(state->png, state, readInput);
    png_set_user_limits(state->png, kLargestSide, kLargestSide);
    png_set_chunk_malloc_max(state->png, kLargestAncillaryChunk);
    png_read_info(state->png, state->info);
    int colourType = png_get_color_type(state->png, state->info);
    int bitDepth = png_get_bit_depth(state->png, state->info);
    bool transparency = png_get_valid(state->png, state->info, PNG_INFO_tRNS) != 0;
    layout->maximum = 255;
    // Palettes become 8-bit RGB; low-depth grey with a transparent colour must widen to 8 bits so
    // that its alpha channel can share the depth.
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(state->png);
    } else if (bitDepth < 8) {
        if (transparency) {
            png_set_expand_gray_1_2_4_to_8(state->png);
        } else {
            // Low-depth grey keeps its values: the document remembers the depth.
            png_set_packing(state->png);
            // E.g. 2-bit grey unpacks to one sample per byte with values 0 to 3, so the maximum is
            // 3.
            layout->maximum = (1u << bitDepth) - 1;
        }
    }
    if (transparency) png_set_tRNS_to_alpha(state->png);
    if (bitDepth == 16) {
        // 16-bit samples arrive least significant byte first, the order readPng copies into a
        // uint16_t.
        png_set_swap(state->png);
        layout->maximum = 65535;
        png_color_8p significant = nullptr;
        if (png_get_sBIT(state->png, state->info, &significant) && significant) {
            int bits = std::max({significant->gray, significant->red, significant->green, significant->blue});
            // E.g. an sBIT of 12 gives a maximum of 4095, and readPng then scales each 16-bit
            // sample down to that range; values of 8 or less, or 16, keep 65535.
            if (bits > 8 && bits < 16) layout->maximum = (1u << bits) - 1;
        }
    }
    // Lets png_read_image assemble interlaced images from their passes, so the rows come out
    // whole.
    png_set_interlace_handling(state->png);
    // The values read after this reflect the transformations: e.g. a palette image with tRNS
    // reports RGB with alpha, 4 channels, 8 bits and rowBytes of width times 4.
    png_read_update_info(state->png, state->info);
    layout->width = png_get_image_width(state->png, state->info);
    layout->height = png_get_image_height(state->png, state->info);
    layout->channels = png_get_channels(state->png, state->info);
    layout->bitDepth = png_get_bit_depth(state->png, state->info);
    int finalType = png_get_color_type(state->png, state->info);
    layout->colour = (finalType & PNG_COLOR_MASK_COLOR) != 0;
    layout->alpha = (finalType & PNG_COLOR_MASK_ALPHA) != 0;
    layout->rowBytes = png_get_rowbytes(state->png, state->info);
    return true;
}

bool readRows(PngState* state, png_bytepp rows) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_read_image(state->png, rows);
    return true;
}

// Writes a non-interlaced image of the layout's colour type; sBIT is stored only when significant
// is given.
bool writeImage(PngState* state, const PngLayout* layout, png_bytepp rows, const png_color_8* significant) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_set_write_fn(state->png, state, writeOutput, flushOutput);
    int colourType = layout->colour ? (layout->alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB)
                                    : (layout->alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY);
    png_set_IHDR(state->png, state->info, layout->width, layout->height, layout->bitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (significant) png_set_sBIT(state->png, state->info, significant);
    png_write_info(state->png, state->info);
    // Set after the header is written so that the rows are taken least significant byte first, as
    // writePng packs them.
    if (layout->bitDepth == 16) png_set_swap(state->png);
    png_write_image(state->png, rows);
    png_write_end(state->png, nullptr);
    return true;
}

// Owns the libpng read structures for one readPng call: the setjmp functions may hold nothing with
// a destructor, so release happens here, both on normal return and on the exceptions readPng
// throws after a failed call.
class ReadStructs {
public:
    explicit ReadStructs(PngState& state) : state_(state) {
        state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
        if (state.png) state.info = png_create_info_struct(state.png);
        if (!state.png || !state.info) throw ImageFormatError("out of memory for PNG reading");
    }
    ~ReadStructs() { png_destroy_read_struct(&state_.png, &state_.info, nullptr); }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;

private:
    PngState& state_;
};

// Does for writing what ReadStructs does for reading, owned by writePng.
class WriteStructs {
public:
    explicit WriteStructs(PngState& state) : state_(state) {
        state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
        if (state.png) state.info = png_create_info_struct(state.png);
        if (!state.png || !state.info) throw ImageFormatError("out of memory for PNG writing");
    }
    ~WriteStructs() { png_destroy_write_struct(&state_.png, &state_.info); }
    WriteStructs(const WriteStructs&) = delete;
    WriteStructs& operator=(const WriteStructs&) = delete;

private:
    PngState& state_;
};

// Row y starts y times rowBytes into pixels; the pointers stay valid only while pixels is neither
// resized nor destroyed.
std::vector<png_bytep> rowPointers(std::vector<uint8_t>& pixels, std::size_t rowBytes, png_uint_32 height) {
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + rowBytes * y;
    return rows;
}

}  // namespace

Document readPng(const std::vector<uint8_t>& bytes) {
    // A PNG starts with an 8-byte signature; anything shorter or different is refused before
    // libpng is set up.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw ImageFormatError("not a PNG file");
    PngState state;
    state.input = bytes.data();
    state.inputSize = bytes.size();
    ReadStructs structs(state);
    PngLayout layout;
    if (!readLayout(&state, &layout)) throw ImageFormatError(std::string("bad PNG file: ") + state.message);
    uint64_t pixelBytes = static_cast<uint64_t>(layout.rowBytes) * layout.height;
    // E.g. a 100-byte file may claim at most 103,200 pixel bytes, so a header cannot demand an
    // allocation its compressed data could never fill.
    if (pixelBytes > static_cast<uint64_t>(bytes.size()) * kLargestExpansion) {
        throw ImageFormatError("PNG file claims more pixels than its data can hold");
    }
    std::vector<uint8_t> pixels(static_cast<std::size_t>(pixelBytes));
    std::vector<png_bytep> rows = rowPointers(pixels, layout.rowBytes, layout.height);
    if (!readRows(&state, rows.data())) throw ImageFormatError(std::string("bad PNG file: ") + state.message);

    // Depths under 8 arrive here only as unpacked or expanded bytes, so storage is 8 or 16 bits.
    int bits = layout.bitDepth == 16 ? 16 : 8;
    auto channels = static_cast<std::size_t>(layout.channels);
    Document document(layout.width, layout.height, layout.colour ? ColourModel::Rgb : ColourModel::Grey, bits,
                      channels, layout.maximum);
    std::size_t sampleBytes = bits / 8;
    for (png_uint_32 y = 0; y < layout.height; ++y) {
        const uint8_t* sample = rows[y];
        for (png_uint_32 x = 0; x < layout.width; ++x) {
            // Samples are interleaved per pixel in libpng's channel order (grey, grey and alpha,
            // RGB or RGBA), and channel c goes to plane c.
            for (std::size_t c = 0; c < channels; ++c) {
                uint32_t value = *sample;
                if (sampleBytes == 2) {
                    uint16_t wide;
                    std::memcpy(&wide, sample, 2);
                    value = wide;
                    // Rounds to the nearest value: with a maximum of 4095, 65535 becomes 4095 and
                    // 32768 becomes 2048.
                    if (layout.maximum != 65535) value = static_cast<uint32_t>((static_cast<uint64_t>(value) * layout.maximum + 32767) / 65535);
                }
                sample += sampleBytes;
                document.setSourceSample(c, x, y, value);
            }
        }
    }
    return document;
}

// Packs the colour planes, plus the first extra plane as alpha, into interleaved rows at the
// document's sample width and hands them to writeImage.
std::vector<uint8_t> writePng(const Document& document, const Warn& warn) {
    PngLayout layout;
    layout.width = document.width();
    layout.height = document.height();
    layout.colour = document.colour() == ColourModel::Rgb;
    layout.alpha = document.extraPlaneCount() > 0;
    if (document.extraPlaneCount() > 1) {
        warn("PNG holds one extra plane as alpha: " + std::to_string(document.extraPlaneCount() - 1) + " dropped");
    }
    // The alpha channel is read from the plane just after the colour planes.
    std::size_t channels = document.colourPlaneCount() + (layout.alpha ? 1 : 0);
    layout.channels = static_cast<int>(channels);
    layout.bitDepth = document.bitsPerSample();
    std::size_t sampleBytes = static_cast<std::size_t>(layout.bitDepth / 8);
    uint32_t target = layout.bitDepth == 16 ? 65535 : 255;
    uint32_t maximum = document.sourceMaximum();
    // E.g. a row 100 pixels wide of RGB with alpha at 16 bits takes 800 bytes.
    layout.rowBytes = layout.width * channels * sampleBytes;

    std::vector<uint8_t> pixels(layout.rowBytes * layout.height);
    uint8_t* out = pixels.data();
    for (uint32_t y = 0; y < layout.height; ++y) {
        for (uint32_t x = 0; x < layout.width; ++x) {
            for (std::size_t c = 0; c < channels; ++c) {
                uint32_t value = document.sourceSample(c, x, y);
                // A source of fewer bits is scaled to the full range; sBIT keeps its depth.
                if (maximum != target) value = static_cast<uint32_t>((static_cast<uint64_t>(value) * target + maximum / 2) / maximum);
                if (sampleBytes == 2) {
                    auto wide = static_cast<uint16_t>(value);
                    std::memcpy(out, &wide, 2);
                } else {
                    *out = static_cast<uint8_t>(value);
                }
                out += sampleBytes;
            }
        }
    }
    std::vector<png_bytep> rows = rowPointers(pixels, layout.rowBytes, layout.height);
    png_color_8 significant{};
    auto depth = static_cast<png_byte>(document.sourceDepth());
    significant.gray = significant.red = significant.green = significant.blue = significant.alpha = depth;
    // sBIT is written only when samples were scaled, recording the source depth on every channel,
    // alpha included.
    bool markDepth = maximum != target;

    // bytes is declared before state and structs, so it is destroyed after the libpng structures
    // that write into it.
    std::vector<uint8_t> bytes;
    PngState state;
    state.output = &bytes;
    WriteStructs structs(state);
    if (!writeImage(&state, &layout, rows.data(), markDepth ? &significant : nullptr)) {
        throw ImageFormatError(std::string("cannot write PNG: ") + state.message);
    }
    return bytes;
}

}  // namespace plughost
