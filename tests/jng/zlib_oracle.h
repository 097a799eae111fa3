// zlib as an independent judge of the deflate codec: raw deflate streams made
// and read by the system's zlib, with the block layout under the caller's control.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace jngtest {

using Bytes = std::vector<uint8_t>;

struct ZlibSettings {
    int level = Z_DEFAULT_COMPRESSION;
    int strategy = Z_DEFAULT_STRATEGY;
    int memoryLevel = 8;  // 1 makes zlib end a block every few hundred symbols
    size_t flushEvery = 0;  // > 0: a sync flush (an empty stored block) after every so many bytes
};

inline Bytes ZlibRawDeflate(const Bytes& input, const ZlibSettings& settings) {
    z_stream stream{};
    if (deflateInit2(&stream, settings.level, Z_DEFLATED, -15, settings.memoryLevel,
                     settings.strategy) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    Bytes output(deflateBound(&stream, input.size()) + 64 + input.size() / 8);
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    size_t offset = 0;
    const size_t piece = settings.flushEvery != 0 ? settings.flushEvery : input.size();
    int status = Z_OK;
    do {
        const size_t taken = std::min(piece, input.size() - offset);
        stream.next_in = const_cast<Bytes::value_type*>(input.data()) + offset;
        stream.avail_in = static_cast<uInt>(taken);
        offset += taken;
        const int flush = offset == input.size() ? Z_FINISH : Z_SYNC_FLUSH;
        status = deflate(&stream, flush);
        if (status == Z_STREAM_ERROR || stream.avail_in != 0) {
            deflateEnd(&stream);
            throw std::runtime_error("deflate failed");
        }
    } while (offset < input.size());
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    output.resize(stream.total_out);
    return output;
}

// The decoded bytes, or nothing when zlib rejects the stream or it yields
// more than `limit` bytes.
inline std::optional<Bytes> ZlibRawInflate(const uint8_t* data, size_t size, size_t limit) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        throw std::runtime_error("inflateInit2 failed");
    }
    Bytes output(limit + 1);
    stream.next_in = const_cast<uint8_t*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int status = inflate(&stream, Z_FINISH);
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END || produced > limit) {
        return std::nullopt;
    }
    output.resize(produced);
    return output;
}

inline std::optional<Bytes> ZlibRawInflate(const Bytes& data, size_t limit) {
    return ZlibRawInflate(data.data(), data.size(), limit);
}

}  // namespace jngtest
