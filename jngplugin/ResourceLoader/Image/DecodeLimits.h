// How large a decoded image may be, and how far a compressed stream may
// plausibly expand: the work buffers of a decode are sized from header
// fields, so a few bytes must not be able to claim gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovk {

// The largest width and height the plug-in accepts, as its PIPL says.
constexpr uint32_t kMaxImageDimension = 32767;

// Any decode may ask for this much without further questions.
constexpr size_t kUnquestionedOutputBytes = size_t{64} << 20;

// A baseline Huffman JPEG spends at least two bits on every 8 x 8 block, so
// it cannot expand much beyond 900:1 even with 4:2:0 colour.
constexpr size_t kJpegMaxExpansion = 1024;

// Deflate codes at most 258 bytes with two bits.
constexpr size_t kDeflateMaxExpansion = 1032;

inline bool IsBackedByData(size_t outputBytes, size_t inputBytes, size_t maxExpansion) {
    return outputBytes <= kUnquestionedOutputBytes || outputBytes / maxExpansion <= inputBytes;
}

}  // namespace ovk
