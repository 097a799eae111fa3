// PNG through libpng, row by row, into a file written under a temporary name.
// libpng reports errors by a long jump, so every call into it runs in a
// function that owns nothing with a destructor.
#include <png.h>

#include <cstring>
#include <vector>

#include "imagefiles/image_writer.h"

namespace imagefiles {
namespace {

// Output gathers in memory and goes to the file once 1 MiB has built up, and in commit for the
// rest.
constexpr std::size_t kOutputBuffer = 1 << 20;

struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PendingFile* file = nullptr;
    std::vector<uint8_t> buffered;
    // The file offset where the next flushed byte goes, since PendingFile writes only at explicit
    // offsets.
    uint64_t written = 0;
    // A failure of the file itself, kept to be thrown outside libpng.
    std::string fileFailure;
    char message[256] = {};

    WriteState() = default;
    ~WriteState() { png_destroy_write_struct(&png, &info); }
    WriteState(const WriteState&) = delete;
    WriteState& operator=(const WriteState&) = delete;
};

void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Throws nothing: a failure of the file is kept and ends libpng's work by its error.
bool flushBuffered(WriteState* state) {
    try {
        // If the write fails, the buffered bytes and written stay as they were.
        state->file->writeAt(state->written, state->buffered.data(), state->buffered.size());
    } catch (const ImageFileError& failure) {
        state->fileFailure = failure.what();
        return false;
    }
    state->written += state->buffered.size();
    state->buffered.clear();
    return true;
}

void writeOutput(png_structp png, png_bytep bytes, png_size_t count) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->buffered.insert(state->buffered.end(), bytes, bytes + count);
    // The error jumps to the running write function's setjmp. Its false return makes fail throw
    // the kept file failure instead of libpng's message.
    if (state->buffered.size() >= kOutputBuffer && !flushBuffered(state)) png_error(png, "the file cannot be written");
}

// Nothing to flush here, because the buffered bytes reach the file only at 1 MiB or in commit.
void flushOutput(png_structp) {}

bool writeHeader(WriteState* state, const ImageShape& shape, int bitDepth, const png_color_8* significant) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_set_write_fn(state->png, state, writeOutput, flushOutput);
    // Indexed by channels minus one: 1 is grey, 2 grey with alpha, 3 RGB and 4 RGBA. The
    // constructor keeps channels within 1 to 4.
    static const int kColourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_IHDR(state->png, state->info, shape.width, shape.height, bitDepth, kColourTypes[shape.channels - 1],
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (significant) png_set_sBIT(state->png, state->info, significant);
    png_write_info(state->png, state->info);
    // This makes libpng take 16-bit samples least significant byte first, matching the uint16_t
    // copies that writeRow makes.
    if (bitDepth == 16) png_set_swap(state->png);
    return true;
}

bool writeOneRow(WriteState* state, png_const_bytep row) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_write_row(state->png, row);
    return true;
}

bool writeEnd(WriteState* state) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_write_end(state->png, nullptr);
    return true;
}

class PngWriter : public ImageWriter {
public:
    // file_ is built before the checks, so a rejected shape still throws, and the member's
    // destructor removes the temporary file.
    PngWriter(const std::string& path, const ImageShape& shape) : file_(path) {
        if (shape.channels < 1 || shape.channels > 4) {
            throw ImageFileError(path + ": PNG holds 1 to 4 channels, not " + std::to_string(shape.channels));
        }
        if (shape.isSigned) throw ImageFileError(path + ": PNG holds unsigned samples only");
        if (shape.maximum == 0 || shape.maximum > 65535) throw ImageFileError(path + ": PNG holds at most 16 bits");
        shape_ = shape;
        // Any maximum above 255 needs 16 bits. A maximum of 1023 gets depth 16, target 65535 and
        // an sBIT of depthOf(1023).
        bitDepth_ = shape.maximum > 255 ? 16 : 8;
        target_ = bitDepth_ == 16 ? 65535 : 255;
        state_.file = &file_;
        state_.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state_, onError, onWarning);
        if (state_.png) state_.info = png_create_info_struct(state_.png);
        if (!state_.png || !state_.info) throw ImageFileError(path + ": out of memory for PNG writing");
        png_color_8 significant{};
        auto depth = static_cast<png_byte>(depthOf(shape.maximum));
        significant.gray = significant.red = significant.green = significant.blue = significant.alpha = depth;
        // sBIT is written only when samples are scaled up, so readers can recover the source
        // depth.
        if (!writeHeader(&state_, shape_, bitDepth_, shape.maximum != target_ ? &significant : nullptr)) fail();
        row_.resize(static_cast<std::size_t>(shape_.samplesPerRow()) * (bitDepth_ / 8));
    }
    void writeRow(const uint32_t* samples) override {
        if (nextRow_ >= shape_.height) throw ImageFileError(file_.path() + ": more rows than the image has");
        auto count = static_cast<std::size_t>(shape_.samplesPerRow());
        uint64_t maximum = shape_.maximum;
        // A source of fewer bits is scaled to the full range; sBIT keeps its depth.
        bool scaled = maximum != target_;
        auto scale = [&](uint32_t value) {
            // The result rounds to nearest. With maximum 100, 50 gives (12750 + 50) / 100 = 128;
            // with maximum 1023, 512 gives 32800.
            return scaled ? static_cast<uint32_t>((value * uint64_t{target_} + maximum / 2) / maximum) : value;
        };
        if (bitDepth_ == 8) {
            for (std::size_t i = 0; i < count; ++i) row_[i] = static_cast<uint8_t>(scale(samples[i]));
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                auto wide = static_cast<uint16_t>(scale(samples[i]));
                std::memcpy(&row_[2 * i], &wide, 2);
            }
        }
        if (!writeOneRow(&state_, row_.data())) fail();
        ++nextRow_;
    }

    void writeRow(const uint8_t* samples) override {
        // Bytes go straight to libpng only for 8-bit rows that need no scaling; every other case
        // goes to ImageWriter::writeRow.
        if (bitDepth_ != 8 || shape_.maximum != target_) return ImageWriter::writeRow(samples);
        if (nextRow_ >= shape_.height) throw ImageFileError(file_.path() + ": more rows than the image has");
        if (!writeOneRow(&state_, samples)) fail();
        ++nextRow_;
    }

    void commit() override {
        if (nextRow_ != shape_.height) throw ImageFileError(file_.path() + ": the image is not whole");
        // png_write_end appends the final chunks to the buffer, so the flush must come after it to
        // write them out.
        if (!writeEnd(&state_) || !flushBuffered(&state_)) fail();
        file_.rename();
    }

private:
    [[noreturn]] void fail() {
        // The kept file failure carries the reason from the file itself, so it takes precedence
        // over libpng's message.
        if (!state_.fileFailure.empty()) throw ImageFileError(state_.fileFailure);
        throw ImageFileError("cannot write " + file_.path() + ": " + state_.message);
    }

    // Declared before state_, so libpng's structures are destroyed first. The PendingFile then
    // removes its temporary file unless commit renamed it.
    PendingFile file_;
    WriteState state_;
    int bitDepth_ = 8;
    uint32_t target_ = 255;
    std::vector<uint8_t> row_;
    uint32_t nextRow_ = 0;
};

}  // namespace

std::unique_ptr<ImageWriter> openPngWriter(const std::string& path, const ImageShape& shape) {
    return std::make_unique<PngWriter>(path, shape);
}

}  // namespace imagefiles
