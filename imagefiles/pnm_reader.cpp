// Binary PGM (P5) and PPM (P6): 8-bit samples up to maxval 255, else 16-bit
// most significant byte first.
#include <cctype>
#include <vector>

#include "header_number.h"
#include "imagefiles/image_reader.h"

namespace imagefiles {
namespace {

// A comment runs from '#' to its newline, and the newline is consumed with it; get and peek return
// a negative value at the end.
void skipSpaceAndComments(ByteSource& source) {
    for (int c = source.peek(); c >= 0; c = source.peek()) {
        if (c == '#') {
            while (c >= 0 && c != '\n') c = source.get();
        } else if (std::isspace(c)) {
            source.get();
        } else {
            return;
        }
    }
}

class PnmReader : public ImageReader {
public:
    explicit PnmReader(ByteSource source) : source_(std::move(source)) {
        // Only the binary kinds are accepted; P5 has one channel and P6 three.
        int p = source_.get(), kind = source_.get();
        if (p != 'P' || (kind != '5' && kind != '6')) {
            throw ImageFileError(source_.name() + ": not a binary PGM or PPM file (P5 or P6)");
        }
        shape_.channels = kind == '6' ? 3 : 1;
        skipSpaceAndComments(source_);
        shape_.width = readDecimal(source_, "width");
        skipSpaceAndComments(source_);
        shape_.height = readDecimal(source_, "height");
        skipSpaceAndComments(source_);
        shape_.maximum = readDecimal(source_, "maxval");
        // Exactly one white-space character separates the header from the samples.
        int separator = source_.get();
        if (separator < 0 || !std::isspace(separator)) throw ImageFileError(source_.name() + ": the PNM header is not terminated");
        if (shape_.width == 0 || shape_.height == 0) throw ImageFileError(source_.name() + ": the image is empty");
        // Checked after the separator, so a header that is not terminated is reported first.
        if (shape_.maximum == 0 || shape_.maximum > 65535) {
            throw ImageFileError(source_.name() + ": PNM maxval must be 1 to 65535");
        }
        sampleBytes_ = shape_.maximum > 255 ? 2 : 1;
        uint64_t rowBytes = shape_.samplesPerRow() * sampleBytes_;
        // For example, 300 samples per row at maxval 1000 take 600 bytes per row, all of which
        // must remain for the rows together.
        if (rowBytes * shape_.height > source_.remaining()) {
            throw ImageFileError(source_.name() + ": the file ends before its samples do");
        }
        row_.resize(static_cast<std::size_t>(rowBytes));
    }

    void readRow(uint32_t* samples) override {
        if (source_.read(row_.data(), row_.size()) != row_.size()) {
            throw ImageFileError(source_.name() + ": the file ends before its samples do");
        }
        std::size_t count = row_.size() / sampleBytes_;
        const uint8_t* bytes = row_.data();
        uint32_t largest = 0;
        if (sampleBytes_ == 1) {
            for (std::size_t i = 0; i < count; ++i) {
                samples[i] = bytes[i];
                // largest is used as a flag. With maxval 100, a byte of 200 sets it.
                largest |= bytes[i] > shape_.maximum;
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                // Samples are stored most significant byte first, so 0x01 0x2C gives 300.
                samples[i] = uint32_t{bytes[2 * i]} << 8 | bytes[2 * i + 1];
                largest |= samples[i] > shape_.maximum;
            }
        }
        // The row has already been stored in samples when the error is thrown.
        if (largest) throw ImageFileError(source_.name() + ": a sample exceeds maxval");
    }

private:
    ByteSource source_;
    uint32_t sampleBytes_ = 1;
    std::vector<uint8_t> row_;
};

}  // namespace

std::unique_ptr<ImageReader> openPnmReader(ByteSource source) {
    return std::make_unique<PnmReader>(std::move(source));
}

}  // namespace imagefiles
