// PGX: one component per file, "PG", the byte order (ML big-endian, LM
// little-endian), an optional sign, the depth, width and height, then the
// samples in 1, 2 or 4 bytes each.
#include <cctype>
#include <string>

#include "image_files.h"

namespace plughost {
namespace {

// Header fields as readHeader parsed them; dataStart is the offset of the first sample byte, just
// past the header's newline.
struct PgxHeader {
    bool bigEndian = true;
    bool isSigned = false;
    uint32_t depth = 0, width = 0, height = 0;
    std::size_t dataStart = 0;
};

// Cursor over the header bytes: each call skips spaces and tabs, then consumes one field, so calls
// must come in the header's order. at_ never passes bytes_.size().
class Fields {
public:
    explicit Fields(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    void spaces() {
        while (at_ < bytes_.size() && (bytes_[at_] == ' ' || bytes_[at_] == '\t')) ++at_;
    }
    std::string word(std::size_t length) {
        spaces();
        // at_ never exceeds the size, so the subtraction cannot wrap; a file too short for the
        // field is refused.
        if (bytes_.size() - at_ < length) throw ImageFormatError("PGX header ends early");
        std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + length));
        at_ += length;
        return text;
    }
    // Consumes an optional '+' or '-'; only '-' marks signed samples, and without a sign isSigned
    // keeps its default of false.
    bool sign(bool* isSigned) {
        spaces();
        if (at_ < bytes_.size() && (bytes_[at_] == '+' || bytes_[at_] == '-')) {
            *isSigned = bytes_[at_++] == '-';
            return true;
        }
        return false;
    }
    uint32_t number(const char* what) {
        spaces();
        uint64_t value = 0;
        std::size_t digits = 0;
        while (at_ < bytes_.size() && std::isdigit(bytes_[at_])) {
            value = value * 10 + (bytes_[at_++] - '0');
            // Nine digits keep the value below one billion, so it fits in uint32_t, and the
            // product of three such fields fits in 64 bits.
            if (++digits > 9) throw ImageFormatError(std::string("PGX ") + what + " is too large");
        }
        if (digits == 0) throw ImageFormatError(std::string("PGX header lacks its ") + what);
        return static_cast<uint32_t>(value);
    }
    // Accepts an optional carriage return before the newline and returns the offset past it, which
    // is never beyond bytes.size().
    std::size_t endOfLine() {
        spaces();
        if (at_ < bytes_.size() && bytes_[at_] == '\r') ++at_;
        if (at_ >= bytes_.size() || bytes_[at_] != '\n') throw ImageFormatError("PGX header line is not terminated");
        return at_ + 1;
    }

private:
    const std::vector<uint8_t>& bytes_;
    std::size_t at_ = 0;
};

// E.g. "PG ML - 12 640 480\n" gives big-endian, signed, depth 12, width 640 and height 480, with
// samples starting after the newline. The depth and size checks come only after the whole line has
// been read.
PgxHeader readHeader(const std::vector<uint8_t>& bytes) {
    Fields fields(bytes);
    if (fields.word(2) != "PG") throw ImageFormatError("not a PGX file");
    std::string order = fields.word(2);
    if (order != "ML" && order != "LM") throw ImageFormatError("PGX byte order must be ML or LM");
    PgxHeader header;
    header.bigEndian = order == "ML";
    fields.sign(&header.isSigned);
    header.depth = fields.number("depth");
    header.width = fields.number("width");
    header.height = fields.number("height");
    header.dataStart = fields.endOfLine();
    if (header.depth < 1 || header.depth > 16) throw ImageFormatError("the host reads PGX depths 1 to 16");
    if (header.width == 0 || header.height == 0) throw ImageFormatError("PGX image is empty");
    return header;
}

}  // namespace

Document readPgx(const std::vector<uint8_t>& bytes) {
    PgxHeader header = readHeader(bytes);
    // Depths 9 to 16 take two bytes per sample; depths 1 to 8 take one.
    std::size_t sampleBytes = header.depth > 8 ? 2 : 1;
    uint64_t needed = static_cast<uint64_t>(header.width) * header.height * sampleBytes;
    // dataStart is at most bytes.size(), so this cannot wrap; e.g. 640 by 480 at depth 12 needs
    // 614,400 bytes.
    if (needed > bytes.size() - header.dataStart) throw ImageFormatError("PGX file ends before its samples do");
    uint32_t maximum = (1u << header.depth) - 1;
    Document document(header.width, header.height, ColourModel::Grey, sampleBytes == 2 ? 16 : 8, 1, maximum);
    const uint8_t* sample = bytes.data() + header.dataStart;
    // Signed samples move up by half the range: documents hold no negative values.
    int32_t half = 1 << (header.depth - 1);
    for (uint32_t y = 0; y < header.height; ++y) {
        for (uint32_t x = 0; x < header.width; ++x) {
            uint32_t raw = sampleBytes == 1 ? sample[0]
                                            : header.bigEndian ? (sample[0] << 8 | sample[1]) : (sample[1] << 8 | sample[0]);
            sample += sampleBytes;
            int64_t value = raw;
            if (header.isSigned) {
                // The sign comes from the storage width, not the depth: at depth 12, raw 0xF800
                // becomes -2048, then 0 after half is added.
                value = sampleBytes == 1 ? static_cast<int8_t>(raw) : static_cast<int16_t>(raw);
                value += half;
            }
            // Unsigned samples with bits set above the depth, and signed ones outside -half to
            // half-1, are refused.
            if (value < 0 || value > maximum) throw ImageFormatError("PGX sample outside its depth");
            document.setSourceSample(0, x, y, static_cast<uint32_t>(value));
        }
    }
    return document;
}

// Writes one plane as unsigned big-endian PGX: above depth 8 each sample takes two bytes, high
// byte first; otherwise only the low byte of each value is kept.
std::vector<uint8_t> writePgxPlane(const Document& document, std::size_t plane) {
    int depth = document.sourceDepth();
    std::string header = "PG ML + " + std::to_string(depth) + " " + std::to_string(document.width()) + " " +
                         std::to_string(document.height()) + "\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bool wide = depth > 8;
    for (uint32_t y = 0; y < document.height(); ++y) {
        for (uint32_t x = 0; x < document.width(); ++x) {
            uint32_t value = document.sourceSample(plane, x, y);
            if (wide) bytes.push_back(static_cast<uint8_t>(value >> 8));
            bytes.push_back(static_cast<uint8_t>(value));
        }
    }
    return bytes;
}

}  // namespace plughost
