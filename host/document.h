// The host's picture of an open document: planes of 8 or 16 bits, greyscale
// or RGB, with any extra planes after the colour ones. The samples are kept
// exactly as the plug-in or the host's reader delivered them, with their
// largest possible value; only a plug-in reading the document (saving) sees
// them in the editor's convention.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace plughost {

enum class ColourModel { Grey, Rgb };

// The editor's convention for 16-bit planes: samples run from 0 to 32768.
constexpr uint32_t kEditor16Maximum = 32768;

class Document {
public:
    // `maximum` is the largest value a sample can take: 1 to 255 for 8-bit
    // planes, 1 to 65535 for 16-bit planes (4095 for a 12-bit source).
    Document(uint32_t width, uint32_t height, ColourModel colour, int bitsPerSample, std::size_t planes,
             uint32_t maximum);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    ColourModel colour() const { return colour_; }
    int bitsPerSample() const { return bitsPerSample_; }
    std::size_t bytesPerSample() const { return bitsPerSample_ == 16 ? 2 : 1; }
    std::size_t planeCount() const { return planeCount_; }
    std::size_t colourPlaneCount() const { return colour_ == ColourModel::Grey ? 1 : 3; }
    std::size_t extraPlaneCount() const { return planeCount() - colourPlaneCount(); }
    uint32_t maximum() const { return maximum_; }
    // Bits needed for the maximum: 12 for 4095.
    int depth() const;

    // Row `y` of a plane: width() samples of bytesPerSample() bytes, 16-bit
    // samples in the machine's byte order. Planes lie one after another.
    std::size_t rowBytes() const { return static_cast<std::size_t>(width_) * bytesPerSample(); }
    uint8_t* row(std::size_t plane, uint32_t y) { return samples_.get() + offsetOf(plane, y); }
    const uint8_t* row(std::size_t plane, uint32_t y) const { return samples_.get() + offsetOf(plane, y); }

    // One sample, for checks; bulk work goes by rows.
    uint32_t sample(std::size_t plane, uint32_t x, uint32_t y) const;
    void setSample(std::size_t plane, uint32_t x, uint32_t y, uint32_t value);

private:
    std::size_t offsetOf(std::size_t plane, uint32_t y) const {
        return (plane * height_ + y) * rowBytes();
    }

    struct Release {
        void operator()(uint8_t* samples) const { std::free(samples); }
    };

    uint32_t width_, height_;
    ColourModel colour_;
    int bitsPerSample_;
    std::size_t planeCount_;
    uint32_t maximum_;
    std::unique_ptr<uint8_t, Release> samples_;
};

// Bytes a document of this shape needs.
uint64_t documentBytes(uint64_t width, uint64_t height, int bitsPerSample, uint64_t planes);

// What a plug-in reading the document sees for each value a sample can hold:
// 8-bit planes in 0..255, 16-bit planes in 0..32768, scaled from 0..maximum
// with rounding. Empty when the values are shown as they are.
std::vector<uint16_t> editorValues(const Document& document);
// 0..maximum onto 0..32768, rounding to nearest.
uint32_t toEditor16(uint32_t value, uint32_t maximum);

std::string describeMode(const Document& document);

}  // namespace plughost
