// Binary PGM (P5) and PPM (P6): 8-bit samples up to maxval 255, else 16-bit big-endian.
#include <cctype>
#include <string>

#include "image_files.h"

namespace plughost {
namespace {

// Reads the decimal fields after the two-byte magic number that readPnm has already checked, which
// is why at_ starts at 2.
class HeaderReader {
public:
    explicit HeaderReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // The next decimal field, after white space and comments.
    uint32_t number(const char* what) {
        // A '#' comment runs to the end of its line and may come before any field.
        skipSpaceAndComments();
        uint64_t value = 0;
        std::size_t digits = 0;
        while (at_ < bytes_.size() && std::isdigit(bytes_[at_])) {
            value = value * 10 + (bytes_[at_++] - '0');
            // Nine digits keep the value below one billion, so width times height times channels
            // times bytes still fits in 64 bits.
            if (++digits > 9) throw ImageFormatError(std::string("PNM ") + what + " is too large");
        }
        if (digits == 0) throw ImageFormatError(std::string("PNM header lacks its ") + what);
        return static_cast<uint32_t>(value);
    }
    // The single white-space character before the samples.
    std::size_t dataStart() {
        // Nothing is skipped after maxval: exactly one white-space character must follow, and the
        // samples start right after it.
        if (at_ >= bytes_.size() || !std::isspace(bytes_[at_])) throw ImageFormatError("PNM header is not terminated");
        return at_ + 1;
    }

private:
    void skipSpaceAndComments() {
        while (at_ < bytes_.size()) {
            if (std::isspace(bytes_[at_])) {
                ++at_;
            } else if (bytes_[at_] == '#') {
                while (at_ < bytes_.size() && bytes_[at_] != '\n') ++at_;
            } else {
                break;
            }
        }
    }

    const std::vector<uint8_t>& bytes_;
    std::size_t at_ = 2;
};

}  // namespace

Document readPnm(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) {
        throw ImageFormatError("not a binary PGM or PPM file (P5 or P6)");
    }
    bool colour = bytes[1] == '6';
    HeaderReader header(bytes);
    uint32_t width = header.number("width");
    uint32_t height = header.number("height");
    uint32_t maxval = header.number("maxval");
    // These checks run only after all three fields are read; maxval then decides the sample width.
    if (width == 0 || height == 0) throw ImageFormatError("PNM image is empty");
    if (maxval == 0 || maxval > 65535) throw ImageFormatError("PNM maxval must be 1 to 65535");
    std::size_t start = header.dataStart();
    std::size_t channels = colour ? 3 : 1;
    // E.g. a maxval of 255 keeps one byte per sample, while 256 needs two.
    std::size_t sampleBytes = maxval > 255 ? 2 : 1;
    uint64_t needed = static_cast<uint64_t>(width) * height * channels * sampleBytes;
    // start is at most bytes.size(), so this cannot wrap; e.g. a 3 by 2 P6 with maxval 1000 needs
    // 36 bytes.
    if (needed > bytes.size() - start) throw ImageFormatError("PNM file ends before its samples do");

    Document document(width, height, colour ? ColourModel::Rgb : ColourModel::Grey, sampleBytes == 2 ? 16 : 8,
                      channels, maxval);
    const uint8_t* sample = bytes.data() + start;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (std::size_t c = 0; c < channels; ++c) {
                // Two-byte samples are big-endian, high byte first.
                uint32_t value = sampleBytes == 2 ? (sample[0] << 8 | sample[1]) : sample[0];
                sample += sampleBytes;
                // A sample above maxval is refused, so every stored value stays within the
                // document's maximum.
                if (value > maxval) throw ImageFormatError("PNM sample exceeds maxval");
                document.setSourceSample(c, x, y, value);
            }
        }
    }
    return document;
}

// Writes only the colour planes; any extra planes are counted in a warning and dropped.
std::vector<uint8_t> writePnm(const Document& document, const Warn& warn) {
    std::size_t channels = document.colourPlaneCount();
    if (document.planeCount() > channels) {
        warn("PNM holds no extra planes: " + std::to_string(document.extraPlaneCount()) + " dropped");
    }
    uint32_t maxval = document.sourceMaximum();
    // P6 when there are three colour planes, P5 otherwise, with maxval taken from the document's
    // source maximum.
    std::string header = std::string(channels == 3 ? "P6" : "P5") + "\n" + std::to_string(document.width()) + " " +
                         std::to_string(document.height()) + "\n" + std::to_string(maxval) + "\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    // Same rule as reading: a maxval above 255 needs two bytes per sample, written high byte
    // first.
    std::size_t sampleBytes = maxval > 255 ? 2 : 1;
    bytes.reserve(bytes.size() + static_cast<std::size_t>(document.width()) * document.height() * channels * sampleBytes);
    for (uint32_t y = 0; y < document.height(); ++y) {
        for (uint32_t x = 0; x < document.width(); ++x) {
            for (std::size_t c = 0; c < channels; ++c) {
                uint32_t value = document.sourceSample(c, x, y);
                if (sampleBytes == 2) bytes.push_back(static_cast<uint8_t>(value >> 8));
                bytes.push_back(static_cast<uint8_t>(value));
            }
        }
    }
    return bytes;
}

}  // namespace plughost
