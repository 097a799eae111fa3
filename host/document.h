// The host's picture of an open document: planes of 8 or 16 bits, greyscale
// or RGB, with any extra planes after the colour ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plughost {

enum class ColourModel { Grey, Rgb };

// 16-bit planes follow the editor's convention: samples run from 0 to 32768.
constexpr uint32_t kDocument16Maximum = 32768;

class Document {
public:
    // `sourceMaximum` is the largest value the source's samples can take:
    // 255 or less for 8-bit planes, which hold the source's values as they
    // are; up to 65535 for 16-bit planes, which hold them mapped onto 0..32768.
    Document(uint32_t width, uint32_t height, ColourModel colour, int bitsPerSample, std::size_t planes,
             uint32_t sourceMaximum);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    ColourModel colour() const { return colour_; }
    int bitsPerSample() const { return bitsPerSample_; }
    std::size_t bytesPerSample() const { return bitsPerSample_ == 16 ? 2 : 1; }
    std::size_t planeCount() const { return planes_.size(); }
    std::size_t colourPlaneCount() const { return colour_ == ColourModel::Grey ? 1 : 3; }
    std::size_t extraPlaneCount() const { return planeCount() - colourPlaneCount(); }
    uint32_t sourceMaximum() const { return sourceMaximum_; }
    // Bits needed for the source maximum: 12 for 4095.
    int sourceDepth() const;

    uint8_t* plane(std::size_t index) { return planes_[index].data(); }
    const uint8_t* plane(std::size_t index) const { return planes_[index].data(); }
    std::size_t rowBytes() const { return width_ * bytesPerSample(); }

    // A sample as stored: 0..255 or 0..32768.
    uint32_t sample(std::size_t plane, uint32_t x, uint32_t y) const;
    void setSample(std::size_t plane, uint32_t x, uint32_t y, uint32_t value);

    // A sample in the source's own range, 0..sourceMaximum().
    uint32_t sourceSample(std::size_t plane, uint32_t x, uint32_t y) const;
    void setSourceSample(std::size_t plane, uint32_t x, uint32_t y, uint32_t value);

private:
    uint32_t width_, height_;
    ColourModel colour_;
    int bitsPerSample_;
    uint32_t sourceMaximum_;
    std::vector<std::vector<uint8_t>> planes_;
};

// Bytes a document of this shape needs.
uint64_t documentBytes(uint64_t width, uint64_t height, int bitsPerSample, uint64_t planes);

// 0..maximum onto 0..32768 and back, rounding to nearest; exact both ways for
// maxima up to 32767.
uint32_t toDocument16(uint32_t value, uint32_t maximum);
uint32_t fromDocument16(uint32_t value, uint32_t maximum);

std::string describeMode(const Document& document);

}  // namespace plughost
