// Compile-time byte strings: resources are encoded while compiling, so that a
// plug-in's table is constant data and loading the plug-in runs no code.
// Integers are stored least significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostapi {

template <std::size_t N>
struct Bytes {
    uint8_t data[N == 0 ? 1 : N] = {};
    static constexpr std::size_t size = N;
};

template <std::size_t A, std::size_t B>
constexpr Bytes<A + B> operator+(const Bytes<A>& first, const Bytes<B>& second) {
    Bytes<A + B> joined{};
    for (std::size_t i = 0; i < A; ++i) joined.data[i] = first.data[i];
    for (std::size_t i = 0; i < B; ++i) joined.data[A + i] = second.data[i];
    return joined;
}

template <typename... Parts>
constexpr auto join(const Parts&... parts) {
    return (Bytes<0>{} + ... + parts);
}

constexpr Bytes<1> u8(uint8_t value) {
    Bytes<1> bytes{};
    bytes.data[0] = value;
    return bytes;
}

constexpr Bytes<2> u16(uint16_t value) {
    Bytes<2> bytes{};
    bytes.data[0] = static_cast<uint8_t>(value);
    bytes.data[1] = static_cast<uint8_t>(value >> 8);
    return bytes;
}

constexpr Bytes<4> u32(uint32_t value) {
    Bytes<4> bytes{};
    for (std::size_t i = 0; i < 4; ++i) bytes.data[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

// The characters of a literal without its terminator.
template <std::size_t N>
constexpr Bytes<N - 1> text(const char (&characters)[N]) {
    Bytes<N - 1> bytes{};
    for (std::size_t i = 0; i + 1 < N; ++i) bytes.data[i] = static_cast<uint8_t>(characters[i]);
    return bytes;
}

// The characters of a literal with its terminating zero.
template <std::size_t N>
constexpr Bytes<N> cString(const char (&characters)[N]) {
    return text(characters) + u8(0);
}

// A length byte, then the characters.
template <std::size_t N>
constexpr Bytes<N> pascalString(const char (&characters)[N]) {
    static_assert(N - 1 <= 255, "a length-prefixed string holds at most 255 characters");
    return u8(static_cast<uint8_t>(N - 1)) + text(characters);
}

constexpr std::size_t paddedToFour(std::size_t size) {
    return (size + 3) / 4 * 4;
}

template <std::size_t N>
constexpr Bytes<paddedToFour(N)> padToFour(const Bytes<N>& bytes) {
    return bytes + Bytes<paddedToFour(N) - N>{};
}

// Little-endian readers for the host side of these encodings; the caller checks the bounds.
inline uint16_t readU16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t readU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace hostapi
