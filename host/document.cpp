#include "document.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace plughost {

Document::Document(uint32_t width, uint32_t height, ColourModel colour, int bitsPerSample, std::size_t planes,
                   uint32_t sourceMaximum)
    : width_(width), height_(height), colour_(colour), bitsPerSample_(bitsPerSample), sourceMaximum_(sourceMaximum) {
    if (bitsPerSample != 8 && bitsPerSample != 16) throw std::invalid_argument("planes hold 8 or 16 bits");
    if (planes < colourPlaneCount()) throw std::invalid_argument("too few planes for the colour model");
    if (sourceMaximum == 0 || sourceMaximum > (bitsPerSample == 8 ? 255u : 65535u)) {
        throw std::invalid_argument("source maximum out of range");
    }
    planes_.assign(planes, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * bytesPerSample()));
}

int Document::sourceDepth() const {
    int bits = 1;
    while ((1u << bits) - 1 < sourceMaximum_) ++bits;
    return bits;
}

uint32_t Document::sample(std::size_t plane, uint32_t x, uint32_t y) const {
    std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * bytesPerSample();
    if (bitsPerSample_ == 8) return planes_[plane][at];
    uint16_t value;
    std::memcpy(&value, &planes_[plane][at], 2);
    return value;
}

void Document::setSample(std::size_t plane, uint32_t x, uint32_t y, uint32_t value) {
    std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * bytesPerSample();
    if (bitsPerSample_ == 8) {
        planes_[plane][at] = static_cast<uint8_t>(value);
        return;
    }
    auto stored = static_cast<uint16_t>(value);
    std::memcpy(&planes_[plane][at], &stored, 2);
}

uint32_t Document::sourceSample(std::size_t plane, uint32_t x, uint32_t y) const {
    uint32_t value = sample(plane, x, y);
    return bitsPerSample_ == 8 ? value : fromDocument16(value, sourceMaximum_);
}

void Document::setSourceSample(std::size_t plane, uint32_t x, uint32_t y, uint32_t value) {
    setSample(plane, x, y, bitsPerSample_ == 8 ? value : toDocument16(value, sourceMaximum_));
}

uint64_t documentBytes(uint64_t width, uint64_t height, int bitsPerSample, uint64_t planes) {
    return width * height * (bitsPerSample == 16 ? 2 : 1) * planes;
}

uint32_t toDocument16(uint32_t value, uint32_t maximum) {
    value = std::min(value, maximum);
    return static_cast<uint32_t>((static_cast<uint64_t>(value) * kDocument16Maximum + maximum / 2) / maximum);
}

uint32_t fromDocument16(uint32_t value, uint32_t maximum) {
    value = std::min(value, kDocument16Maximum);
    return static_cast<uint32_t>((static_cast<uint64_t>(value) * maximum + kDocument16Maximum / 2) /
                                 kDocument16Maximum);
}

std::string describeMode(const Document& document) {
    std::string colour = document.colour() == ColourModel::Grey ? "greyscale" : "RGB";
    return colour + ", " + std::to_string(document.bitsPerSample()) + " bits per sample";
}

}  // namespace plughost
