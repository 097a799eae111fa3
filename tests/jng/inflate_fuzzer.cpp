// Fuzz target of the decompressor. The first two bytes choose the room for
// the output, the rest is the deflate stream. Whatever the bytes, decoding
// must end in true or false inside its buffers; a stream zlib decodes must
// decode to the same bytes here; and the compressor's output of the same
// bytes must decode back to them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ResourceLoader/Image/Deflater.h"
#include "ResourceLoader/Image/Inflater.h"
#include "zlib_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const size_t capacity = (size_t{data[0]} | size_t{data[1]} << 8) * 4;
    const uint8_t* const stream = data + 2;
    const size_t streamSize = size - 2;

    // One inflater for all inputs, so that state left from one stream would show in the next.
    static ovk::Inflater inflater;
    // Exactly `capacity` bytes, so that the sanitizer sees any write past them.
    const std::unique_ptr<uint8_t[]> output(new uint8_t[capacity == 0 ? 1 : capacity]);
    const bool ours = inflater.Inflate(stream, streamSize, output.get(), capacity);
    if (inflater.BytesWritten() > capacity) {
        std::abort();
    }
    const auto zlib = jngtest::ZlibRawInflate(stream, streamSize, capacity);
    if (zlib.has_value()) {
        if (!ours || inflater.BytesWritten() != zlib->size() ||
            std::memcmp(output.get(), zlib->data(), zlib->size()) != 0) {
            std::abort();
        }
    }

    if (streamSize <= 65536) {
        ovk::Deflater deflater;
        ovk::UArray<uint8_t> compressed;
        deflater.Deflate(stream, streamSize, compressed);
        const std::unique_ptr<uint8_t[]> decoded(new uint8_t[streamSize + 1]);
        if (!inflater.Inflate(compressed.Data(), static_cast<size_t>(compressed.Num()), decoded.get(), streamSize) ||
            inflater.BytesWritten() != streamSize || std::memcmp(decoded.get(), stream, streamSize) != 0) {
            std::abort();
        }
    }
    return 0;
}
