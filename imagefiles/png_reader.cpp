// PNG through libpng, row by row. libpng reports errors by a long jump, so
// every call into it runs in a function that owns nothing with a destructor.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imagefiles/image_reader.h"

namespace imagefiles {
namespace {

// Deflate expands a byte into at most 1032, so a PNG's pixels cannot need
// more bytes than this many times the file's size.
constexpr uint64_t kLargestExpansion = 1032;
// Passed as libpng's width and height limits, so any side above 16777216 is reported as an error.
constexpr png_uint_32 kLargestSide = 1u << 24;
// This caps what libpng allocates for one chunk's data at 8 MiB.
constexpr png_alloc_size_t kLargestAncillaryChunk = 8u << 20;

// Everything the callbacks need, reached through libpng's error and I/O pointers. The message
// buffer carries libpng's error text past the long jump.
struct ReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ByteSource* source = nullptr;
    char message[256] = {};

    ReadState() = default;
    ~ReadState() { png_destroy_read_struct(&png, &info, nullptr); }
    ReadState(const ReadState&) = delete;
    ReadState& operator=(const ReadState&) = delete;
};

void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    // The message is truncated to 255 characters. The jump returns to the setjmp in whichever read
    // function is running, and that function then returns false.
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readInput(png_structp png, png_bytep into, png_size_t count) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // A short read becomes a libpng error, so a truncated file surfaces as "bad PNG file: the file
    // ends early".
    if (state->source->read(into, count) != count) png_error(png, "the file ends early");
}

struct Layout {
    png_uint_32 width = 0, height = 0;
    int channels = 0, bitDepth = 0;
    bool interlaced = false;
    std::size_t rowBytes = 0;
    uint32_t maximum = 255;
};

// Transformations must be set before png_read_update_info, so the layout read afterwards describes
// the rows as delivered, not as stored.
bool readLayout(ReadState* state, Layout* layout) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_set_read_fn(state->png, state, readInput);
    png_set_user_limits(state->png, kLargestSide, kLargestSide);
    png_set_chunk_malloc_max(state->png, kLargestAncillaryChunk);
    png_read_info(state->png, state->info);
    int bitDepth = png_get_bit_depth(state->png, state->info);
    // Palettes become RGB, grey below 8 bits the full 8-bit range, and
    // transparency an alpha channel, as every PNG reader shows them.
    png_set_expand(state->png);
    if (bitDepth == 16) {
        // This makes libpng deliver 16-bit samples least significant byte first, the order in
        // which readRow copies each pair into a uint16_t.
        png_set_swap(state->png);
        layout->maximum = 65535;
        png_color_8p significant = nullptr;
        if (png_get_sBIT(state->png, state->info, &significant) && significant) {
            // Alpha's significant bits are ignored. Only 9 to 15 bits lower the maximum; 12 bits
            // give 4095.
            int bits = std::max({significant->gray, significant->red, significant->green, significant->blue});
            if (bits > 8 && bits < 16) layout->maximum = (1u << bits) - 1;
        }
    }
    // png_set_interlace_handling returns the number of passes, which is 7 for Adam7 and 1
    // otherwise.
    layout->interlaced = png_set_interlace_handling(state->png) > 1;
    png_read_update_info(state->png, state->info);
    layout->width = png_get_image_width(state->png, state->info);
    layout->height = png_get_image_height(state->png, state->info);
    layout->channels = png_get_channels(state->png, state->info);
    layout->bitDepth = png_get_bit_depth(state->png, state->info);
    layout->rowBytes = png_get_rowbytes(state->png, state->info);
    return true;
}

bool readOneRow(ReadState* state, png_bytep row) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_read_row(state->png, row, nullptr);
    return true;
}

bool readWholeImage(ReadState* state, png_bytepp rows) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_read_image(state->png, rows);
    return true;
}

class PngReader : public ImageReader {
public:
    explicit PngReader(ByteSource source) : source_(std::move(source)) {
        uint8_t signature[8] = {};
        // The signature is checked before libpng is involved. png_set_sig_bytes then tells libpng
        // that those 8 bytes are already consumed.
        if (source_.read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
            throw ImageFileError(source_.name() + ": not a PNG file");
        }
        state_.source = &source_;
        state_.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state_, onError, onWarning);
        if (state_.png) state_.info = png_create_info_struct(state_.png);
        if (!state_.png || !state_.info) throw ImageFileError(source_.name() + ": out of memory for PNG reading");
        png_set_sig_bytes(state_.png, 8);
        if (!readLayout(&state_, &layout_)) fail();
        uint64_t pixelBytes = uint64_t{layout_.rowBytes} * layout_.height;
        // The 8 adds back the signature. With 992 bytes left, at most 1000 * 1032 = 1032000 pixel
        // bytes are accepted, so a 4096 by 4096 RGBA image of 67108864 bytes is rejected.
        if (pixelBytes > (source_.remaining() + 8) * kLargestExpansion) {
            throw ImageFileError(source_.name() + ": the PNG claims more pixels than its data can hold");
        }
        shape_.width = layout_.width;
        shape_.height = layout_.height;
        shape_.channels = static_cast<uint32_t>(layout_.channels);
        shape_.maximum = layout_.maximum;
        // Each interlace pass touches every row, so an interlaced image is held whole; otherwise
        // one row is reused.
        if (layout_.interlaced) {
            pixels_.resize(static_cast<std::size_t>(pixelBytes));
        } else {
            pixels_.resize(layout_.rowBytes);
        }
    }
    void readRow(uint32_t* samples) override {
        const uint8_t* row = nextRow();
        std::size_t count = static_cast<std::size_t>(shape_.samplesPerRow());
        if (layout_.bitDepth != 16) {
            // Below 16 bits, png_set_expand has already widened every sample to one byte.
            for (std::size_t i = 0; i < count; ++i) samples[i] = row[i];
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            uint16_t wide;
            std::memcpy(&wide, row + 2 * i, 2);
            samples[i] = wide;
        }
        if (layout_.maximum != 65535) {
            // The significant bits of a sample scaled to 16 bits, back at their depth.
            for (std::size_t i = 0; i < count; ++i) {
                // This rounds to the nearest value. With maximum 4095, 32768 gives 2048 and 65535
                // gives 4095.
                samples[i] = static_cast<uint32_t>((uint64_t{samples[i]} * layout_.maximum + 32767) / 65535);
            }
        }
    }

private:
    const uint8_t* nextRow() {
        // After a long jump, libpng's state cannot be used again, so every later call fails here.
        if (failed_) throw ImageFileError(source_.name() + ": reading stopped at a damaged row");
        if (nextRow_ >= layout_.height) throw ImageFileError(source_.name() + ": every row has been read");
        png_uint_32 y = nextRow_++;
        if (!layout_.interlaced) {
            if (!readOneRow(&state_, pixels_.data())) fail();
            return pixels_.data();
        }
        // The first request reads every pass into pixels_, and later rows are served from it
        // without calling libpng again.
        if (y == 0) {
            std::vector<png_bytep> rows(layout_.height);
            for (png_uint_32 r = 0; r < layout_.height; ++r) rows[r] = pixels_.data() + layout_.rowBytes * r;
            if (!readWholeImage(&state_, rows.data())) fail();
        }
        return pixels_.data() + layout_.rowBytes * y;
    }

    [[noreturn]] void fail() {
        // failed_ is set before the throw, so any later call is refused. A failure in the
        // constructor still reports libpng's message.
        failed_ = true;
        throw ImageFileError(source_.name() + ": bad PNG file: " + state_.message);
    }

    ByteSource source_;
    ReadState state_;
    Layout layout_;
    std::vector<uint8_t> pixels_;
    png_uint_32 nextRow_ = 0;
    // libpng cannot go on after an error.
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<ImageReader> openPngReader(ByteSource source) {
    return std::make_unique<PngReader>(std::move(source));
}

}  // namespace imagefiles
