// PGX: "PG", the byte order (ML most significant byte first, LM least), an
// optional sign, the depth, width and height on one line, then the samples of
// one component in 1, 2 or 4 bytes each (up to 8, 16 and 32 bits).
#include <vector>

#include "header_number.h"
#include "imagefiles/image_reader.h"

namespace imagefiles {
namespace {

// Only spaces and tabs are skipped, so a newline ends the header and the whole header must sit on
// one line.
void skipBlanks(ByteSource& source) {
    while (source.peek() == ' ' || source.peek() == '\t') source.get();
}

class PgxReader : public ImageReader {
public:
    explicit PgxReader(ByteSource source) : source_(std::move(source)) {
        skipBlanks(source_);
        char magic[2] = {static_cast<char>(source_.get()), static_cast<char>(source_.get())};
        if (magic[0] != 'P' || magic[1] != 'G') throw ImageFileError(source_.name() + ": not a PGX file");
        skipBlanks(source_);
        char order[2] = {static_cast<char>(source_.get()), static_cast<char>(source_.get())};
        // ML means most significant byte first and LM means least significant byte first; any
        // other pair is rejected.
        bool ml = order[0] == 'M' && order[1] == 'L', lm = order[0] == 'L' && order[1] == 'M';
        if (!ml && !lm) throw ImageFileError(source_.name() + ": the PGX byte order must be ML or LM");
        mostSignificantFirst_ = ml;
        skipBlanks(source_);
        // A '-' marks the samples signed and a '+' marks them unsigned. Without either,
        // shape_.isSigned keeps the value it already has.
        if (source_.peek() == '+' || source_.peek() == '-') shape_.isSigned = source_.get() == '-';
        skipBlanks(source_);
        uint32_t depth = readDecimal(source_, "depth");
        skipBlanks(source_);
        shape_.width = readDecimal(source_, "width");
        skipBlanks(source_);
        shape_.height = readDecimal(source_, "height");
        skipBlanks(source_);
        if (source_.peek() == '\r') source_.get();
        if (source_.get() != '\n') throw ImageFileError(source_.name() + ": the PGX header line is not terminated");
        // Depth and size are checked only after the whole line is read, so a malformed line is
        // reported before a bad value.
        if (depth < 1 || depth > 32) throw ImageFileError(source_.name() + ": PGX depths run from 1 to 32 bits");
        if (shape_.width == 0 || shape_.height == 0) throw ImageFileError(source_.name() + ": the image is empty");
        shape_.maximum = maximumOfDepth(static_cast<int>(depth));
        depth_ = depth;
        // For example, depth 12 stores 2 bytes per sample and depth 17 stores 4.
        sampleBytes_ = depth <= 8 ? 1 : depth <= 16 ? 2 : 4;
        uint64_t rowBytes = uint64_t{shape_.width} * sampleBytes_;
        // The whole sample area is checked against the bytes left before any row is read. For
        // example, width 100 at 2 bytes and height 50 need 10000 bytes.
        if (rowBytes * shape_.height > source_.remaining()) {
            throw ImageFileError(source_.name() + ": the file ends before its samples do");
        }
        row_.resize(static_cast<std::size_t>(rowBytes));
    }

    void readRow(uint32_t* samples) override {
        if (source_.read(row_.data(), row_.size()) != row_.size()) {
            throw ImageFileError(source_.name() + ": the file ends before its samples do");
        }
        bool outside = false;
        const uint8_t* bytes = row_.data();
        for (uint32_t x = 0; x < shape_.width; ++x, bytes += sampleBytes_) {
            uint32_t raw = 0;
            for (uint32_t b = 0; b < sampleBytes_; ++b) {
                // For LM, the first pass takes the last byte, so raw is always assembled most
                // significant byte first. LM bytes 0x01 0x02 give 0x0201.
                uint32_t byte = bytes[mostSignificantFirst_ ? b : sampleBytes_ - 1 - b];
                raw = raw << 8 | byte;
            }
            samples[x] = shape_.isSigned ? signedValue(raw, &outside) : raw;
            // Unsigned samples are checked against the depth's maximum. Any sample outside fails
            // the whole row, but only after all of its samples have been converted.
            if (!shape_.isSigned) outside |= raw > shape_.maximum;
        }
        if (outside) throw ImageFileError(source_.name() + ": a sample lies outside the PGX depth");
    }

private:
    // The stored word read as two's complement of its width, which must lie
    // within the depth.
    uint32_t signedValue(uint32_t raw, bool* outside) const {
        int64_t value = raw;
        int storedBits = static_cast<int>(sampleBytes_ * 8);
        // The value is sign-extended from the stored width, not from the depth. With 2 stored
        // bytes, raw 0xFFFE gives 65534 - 65536 = -2.
        if (storedBits < 64 && (raw >> (storedBits - 1)) & 1) value -= int64_t{1} << storedBits;
        // For depth 12, half is 2048, so values from -2048 to 2047 are accepted.
        int64_t half = int64_t{1} << (depth_ - 1);
        *outside |= value < -half || value >= half;
        // A negative value is returned as its 32-bit two's complement pattern; -2 becomes
        // 0xFFFFFFFE.
        return static_cast<uint32_t>(static_cast<int32_t>(value));
    }

    ByteSource source_;
    bool mostSignificantFirst_ = true;
    uint32_t depth_ = 8;
    uint32_t sampleBytes_ = 1;
    std::vector<uint8_t> row_;
};

}  // namespace

std::unique_ptr<ImageReader> openPgxReader(ByteSource source) {
    return std::make_unique<PgxReader>(std::move(source));
}

}  // namespace imagefiles
