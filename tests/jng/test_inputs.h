// Inputs for the codec tests: random, repetitive and image-like bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace jngtest {

// Xorshift generator: each byte is the top 8 bits of the 32-bit state after shifts of 13, 17 and
// 5, so a seed always gives the same bytes. Adding 1 makes seed 0 start from state 1, since a
// state of 0 would stay 0 forever.
inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// The index i * 7 / 5 makes i = 0..5 read characters 0, 1, 2, 4, 5 and 7, so the output repeats
// the text's words without being one verbatim copy.
inline std::vector<uint8_t> RepetitiveText(size_t size) {
    static const std::string kText =
        "The alpha channel of a JNG file travels as PNG image data, deflated; ";
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(kText[(i * 7 / 5) % kText.size()]);
    }
    return bytes;
}

// Picks whichever neighbour lies closest to left + up - upperLeft, with ties going to left, then
// up. Example: left 10, up 20 and upperLeft 15 give an estimate of 15 and distances 5, 5 and 0, so
// upperLeft wins.
inline uint8_t PaethPredictor(int left, int up, int upperLeft) {
    const int estimate = left + up - upperLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpperLeft = std::abs(estimate - upperLeft);
    if (toLeft <= toUp && toLeft <= toUpperLeft) {
        return static_cast<uint8_t>(left);
    }
    return static_cast<uint8_t>(toUp <= toUpperLeft ? up : upperLeft);
}

// Rows of a plane, each a Paeth filter byte (4) and the filtered samples, as
// PNG image data of one 8-bit channel.
inline std::vector<uint8_t> PaethFilteredRows(const std::vector<uint8_t>& plane, size_t width,
                                              size_t height) {
    // Each row takes width + 1 bytes: the filter byte, then one residual per sample.
    std::vector<uint8_t> rows;
    rows.reserve(height * (width + 1));
    for (size_t y = 0; y < height; ++y) {
        rows.push_back(4);
        for (size_t x = 0; x < width; ++x) {
            // Neighbours outside the plane, left of column 0 or above row 0, count as 0.
            const int left = x > 0 ? plane[y * width + x - 1] : 0;
            const int up = y > 0 ? plane[(y - 1) * width + x] : 0;
            const int upperLeft = x > 0 && y > 0 ? plane[(y - 1) * width + x - 1] : 0;
            // The difference wraps modulo 256 in the cast, as PNG filtering requires.
            rows.push_back(static_cast<uint8_t>(plane[y * width + x] - PaethPredictor(left, up, upperLeft)));
        }
    }
    return rows;
}

// A soft-edged alpha plane: a gradient, two discs and a little noise, filtered
// as a writer of PNG image data would; `size` bytes of it.
inline std::vector<uint8_t> ImageLikeBytes(size_t size, uint32_t seed) {
    const size_t width = 509;
    // Enough rows for at least `size` filtered bytes: size 1000 gives 1000 / 510 + 1 = 2 rows,
    // which is 1020 bytes, cut to 1000 below.
    const size_t height = size / (width + 1) + 1;
    const std::vector<uint8_t> noise = RandomBytes(width * height, seed);
    std::vector<uint8_t> plane(width * height);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            // The gradient runs from 0 at the top left toward 255 at the bottom right.
            int value = static_cast<int>((x + y) * 255 / (width + height));
            const long dx = static_cast<long>(x) - 180;
            // The disc repeats every 400 rows, centred on x = 180 and on y = 200 within each 400,
            // with radius 120.
            const long dy = static_cast<long>(y % 400) - 200;
            if (dx * dx + dy * dy < 120 * 120) {
                value = 255;
            }
            // Every fifth diagonal band of 64-pixel blocks is forced to 0, over the gradient and
            // the discs.
            if ((x / 64 + y / 64) % 5 == 0) {
                value = 0;
            }
            // The low two bits of the noise add -1 to 2, and the value is then clamped to 0..255.
            value += (noise[y * width + x] & 3) - 1;
            plane[y * width + x] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
    std::vector<uint8_t> rows = PaethFilteredRows(plane, width, height);
    rows.resize(size);
    return rows;
}

}  // namespace jngtest
