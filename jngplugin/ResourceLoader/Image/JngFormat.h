// The JNG container: the signature, chunk types, and the JHDR fields. All
// integers in the file are big-endian.
#pragma once

#include <cstdint>
#include <cstring>

namespace ovk {
namespace jng {

// The eight bytes every JNG stream starts with; the loader compares them whole and the saver
// writes them first.
constexpr uint8_t kSignature[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

using ChunkType = char[4];
// Chunk types are compared as four raw bytes, so the terminating zero of these literals is never
// part of a match.
constexpr char kHeaderChunk[] = "JHDR";
constexpr char kImageChunk[] = "JDAT";
constexpr char kPngAlphaChunk[] = "IDAT";
constexpr char kJpegAlphaChunk[] = "JDAA";
constexpr char kEndChunk[] = "IEND";
constexpr char kSeparatorChunk[] = "JSEP";
constexpr char kTextChunk[] = "tEXt";

// Width and height as two 32-bit words, then eight one-byte fields in the order of Header's
// members.
constexpr uint32_t kHeaderDataLength = 16;

// Types 12 and 14 differ from 8 and 10 only by kAlphaBit, which HasAlpha tests.
enum ColourType : uint8_t {
    kGrey = 8,
    kColour = 10,
    kGreyAlpha = 12,
    kColourAlpha = 14,
};
constexpr uint8_t kAlphaBit = 4;

enum AlphaCompression : uint8_t { kAlphaPng = 0, kAlphaJpeg = 8 };

struct Header {
    uint32_t width;
    uint32_t height;
    uint8_t colourType;
    uint8_t imageDepth;
    uint8_t imageCompression;
    uint8_t imageInterlace;
    uint8_t alphaDepth;
    uint8_t alphaCompression;
    uint8_t alphaFilter;
    uint8_t alphaInterlace;

    bool HasAlpha() const noexcept { return (colourType & kAlphaBit) != 0; }
};

// Example: the bytes 00 00 01 02 read as 258.
inline uint32_t ReadBigEndian32(const uint8_t* bytes) noexcept {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           uint32_t{bytes[3]};
}

inline void WriteBigEndian32(uint8_t* bytes, uint32_t value) noexcept {
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

// Reads four bytes on both sides, so `bytes` must hold at least four.
inline bool IsType(const uint8_t* bytes, const char* type) noexcept {
    return std::memcmp(bytes, type, 4) == 0;
}

// Reads kHeaderDataLength bytes from `data`, which the caller must hold.
inline Header ParseHeader(const uint8_t* data) noexcept {
    return Header{ReadBigEndian32(data), ReadBigEndian32(data + 4), data[8], data[9], data[10],
                  data[11], data[12], data[13], data[14], data[15]};
}

inline void SerializeHeader(const Header& header, uint8_t* data) noexcept {
    WriteBigEndian32(data, header.width);
    WriteBigEndian32(data + 4, header.height);
    data[8] = header.colourType;
    data[9] = header.imageDepth;
    data[10] = header.imageCompression;
    data[11] = header.imageInterlace;
    data[12] = header.alphaDepth;
    data[13] = header.alphaCompression;
    data[14] = header.alphaFilter;
    data[15] = header.alphaInterlace;
}

}  // namespace jng
}  // namespace ovk
