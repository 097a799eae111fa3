/*
 * Builds and reads the host's document store: one zeroed block in which the planes lie one after
 * another, each holding height rows of width samples. The constructor checks sample width, plane
 * count and maximum before it allocates anything. The helpers below map the stored values onto the
 * editor's scales for a plug-in that reads the document.
 */
#include "document.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace plughost {

Document::Document(uint32_t width, uint32_t height, ColourModel colour, int bitsPerSample, std::size_t planes,
                   uint32_t maximum)
    : width_(width), height_(height), colour_(colour), bitsPerSample_(bitsPerSample), planeCount_(planes),
      maximum_(maximum) {
    // Each invalid argument throws before any memory is taken.
    if (bitsPerSample != 8 && bitsPerSample != 16) throw std::invalid_argument("planes hold 8 or 16 bits");
    if (planes < colourPlaneCount()) throw std::invalid_argument("too few planes for the colour model");
    if (maximum == 0 || maximum > (bitsPerSample == 8 ? 255u : 65535u)) {
        throw std::invalid_argument("maximum sample value out of range");
    }
    // Zeroed memory straight from the system: pages are touched only when written.
    std::size_t bytes = static_cast<std::size_t>(documentBytes(width, height, bitsPerSample, planes));
    // At least one byte is requested, so an empty document still gets a non-null block and null
    // means only that allocation failed.
    samples_.reset(static_cast<uint8_t*>(std::calloc(std::max<std::size_t>(bytes, 1), 1)));
    if (!samples_) throw std::bad_alloc();
}

int Document::depth() const {
    int bits = 1;
    while ((1u << bits) - 1 < maximum_) ++bits;
    return bits;
}

uint32_t Document::sample(std::size_t plane, uint32_t x, uint32_t y) const {
    const uint8_t* at = row(plane, y) + static_cast<std::size_t>(x) * bytesPerSample();
    if (bitsPerSample_ == 8) return *at;
    uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

void Document::setSample(std::size_t plane, uint32_t x, uint32_t y, uint32_t value) {
    uint8_t* at = row(plane, y) + static_cast<std::size_t>(x) * bytesPerSample();
    if (bitsPerSample_ == 8) {
        *at = static_cast<uint8_t>(value);
        return;
    }
    auto stored = static_cast<uint16_t>(value);
    std::memcpy(at, &stored, 2);
}

uint64_t documentBytes(uint64_t width, uint64_t height, int bitsPerSample, uint64_t planes) {
    return width * height * (bitsPerSample == 16 ? 2 : 1) * planes;
}

uint32_t toEditor16(uint32_t value, uint32_t maximum) {
    value = std::min(value, maximum);
    // Adding maximum / 2 rounds to nearest. Example with a maximum of 4095: 4095 maps to 32768 and
    // 2048 maps to 16388. Values above the maximum are clamped first.
    return static_cast<uint32_t>((static_cast<uint64_t>(value) * kEditor16Maximum + maximum / 2) / maximum);
}

std::vector<uint16_t> editorValues(const Document& document) {
    uint32_t maximum = document.maximum();
    std::vector<uint16_t> values;
    if (document.bitsPerSample() == 8) {
        // A full 8-bit range needs no table, and the empty result means the values are shown as
        // they are.
        if (maximum == 255) return values;
        values.resize(256);
        for (uint32_t value = 0; value < values.size(); ++value) {
            values[value] = static_cast<uint16_t>((std::min(value, maximum) * 255 + maximum / 2) / maximum);
        }
        return values;
    }
    // 16-bit planes always get a table covering all 65536 values, since their editor scale ends at
    // 32768.
    values.resize(65536);
    for (uint32_t value = 0; value < values.size(); ++value) values[value] = static_cast<uint16_t>(toEditor16(value, maximum));
    return values;
}

std::string describeMode(const Document& document) {
    std::string colour = document.colour() == ColourModel::Grey ? "greyscale" : "RGB";
    return colour + ", " + std::to_string(document.bitsPerSample()) + " bits per sample";
}

}  // namespace plughost
