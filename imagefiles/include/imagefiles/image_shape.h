// What an image file holds: its size, the samples of a pixel and their range.
// Rows of samples travel as 32-bit words, interleaved pixel by pixel.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace imagefiles {

// A file that cannot be read or written, with the reason.
class ImageFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImageShape {
    uint32_t width = 0;
    uint32_t height = 0;
    // Samples per pixel: grey 1, grey and alpha 2, RGB 3, RGB and alpha 4.
    uint32_t channels = 1;
    // The largest value a sample can take: PNM's maxval, 2^depth - 1 otherwise.
    uint32_t maximum = 255;
    // Two's-complement samples (PGX only), sign-extended to 32 bits in a row;
    // `maximum` then still names the depth as 2^depth - 1.
    bool isSigned = false;

    uint64_t samplesPerRow() const { return uint64_t{width} * channels; }
};

// Bits needed for values up to `maximum`: 12 for 4095, 10 for 1000.
int depthOf(uint32_t maximum);
// 2^depth - 1 for depths 1 to 32.
uint32_t maximumOfDepth(int depth);

}  // namespace imagefiles
