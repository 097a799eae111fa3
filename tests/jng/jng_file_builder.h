// JNG files built by hand, chunk by chunk, so that tests can make every
// variant and every flaw a reader may meet.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace jngtest {

using Bytes = std::vector<uint8_t>;

inline void PutBigEndian32(Bytes& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

inline uint32_t GetBigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

struct JhdrFields {
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t colourType = 8;
    uint8_t imageDepth = 8;
    uint8_t imageCompression = 8;
    uint8_t imageInterlace = 0;
    uint8_t alphaDepth = 0;
    uint8_t alphaCompression = 0;
    uint8_t alphaFilter = 0;
    uint8_t alphaInterlace = 0;
};

inline Bytes JhdrData(const JhdrFields& f) {
    Bytes data;
    PutBigEndian32(data, f.width);
    PutBigEndian32(data, f.height);
    for (uint8_t byte : {f.colourType, f.imageDepth, f.imageCompression, f.imageInterlace, f.alphaDepth,
                         f.alphaCompression, f.alphaFilter, f.alphaInterlace}) {
        data.push_back(byte);
    }
    return data;
}

class JngFileBuilder {
public:
    JngFileBuilder() { bytes_ = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }

    // A chunk with its true CRC, or with that CRC's bits flipped.
    JngFileBuilder& Chunk(const std::string& type, const Bytes& data, bool goodCrc = true) {
        PutBigEndian32(bytes_, static_cast<uint32_t>(data.size()));
        bytes_.insert(bytes_.end(), type.begin(), type.end());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
        PutBigEndian32(bytes_, goodCrc ? static_cast<uint32_t>(crc) : ~static_cast<uint32_t>(crc));
        return *this;
    }
    JngFileBuilder& Header(const JhdrFields& fields) { return Chunk("JHDR", JhdrData(fields)); }
    JngFileBuilder& End() { return Chunk("IEND", {}); }
    JngFileBuilder& Raw(const Bytes& raw) {
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return *this;
    }

    const Bytes& File() const { return bytes_; }
    operator const Bytes&() const { return bytes_; }  // NOLINT: a builder reads as its file

private:
    Bytes bytes_;
};

// A zlib stream (RFC 1950) made by zlib.
inline Bytes ZlibCompress(const Bytes& raw, int level = Z_BEST_COMPRESSION) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(size);
    return out;
}

// Where each chunk of a file starts, and its type; the walk stops at a chunk
// that runs past the end.
struct ChunkView {
    std::string type;
    size_t dataAt;
    uint32_t length;
};

inline std::vector<ChunkView> ListChunks(const Bytes& file) {
    std::vector<ChunkView> chunks;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = GetBigEndian32(file.data() + at);
        if (length > file.size() - at - 12) {
            break;
        }
        chunks.push_back({std::string(file.begin() + at + 4, file.begin() + at + 8), at + 8, length});
        at += 12 + length;
    }
    return chunks;
}

inline Bytes ChunkData(const Bytes& file, const ChunkView& chunk) {
    return Bytes(file.begin() + chunk.dataAt, file.begin() + chunk.dataAt + chunk.length);
}

}  // namespace jngtest
