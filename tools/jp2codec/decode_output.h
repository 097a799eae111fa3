// Where jp2codec decode puts the image: each line segment the decoder delivers
// goes straight to its place in the output file, so memory does not grow with
// the image. The files take their names only when finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jp2codec {

struct ComponentShape {
    uint32_t width;
    uint32_t height;
    uint32_t precision;
    bool isSigned;
};

class DecodeOutput {
public:
    virtual ~DecodeOutput() = default;
    // `samples` holds `count` samples of 1 or 2 bytes (4 above 16 bits) in the
    // byte order the output asked the decoder for.
    virtual void writeSegment(uint16_t component, uint32_t y, uint32_t x, uint32_t count, const void* samples) = 0;
    // Whether samples of more than 8 bits must arrive most significant byte first.
    virtual bool wantsMostSignificantFirst() const = 0;
    // Puts the files in place once decoding has succeeded; an output destroyed
    // before that leaves nothing behind.
    virtual void commit() = 0;
};

// `path` ending in .pgx: one PGX file per component (name_0.pgx, ...), in the
// given byte order; .pgm or .ppm: one or three unsigned components of equal size.
std::unique_ptr<DecodeOutput> openDecodeOutput(const std::string& path, const std::vector<ComponentShape>& components,
                                               bool mostSignificantFirst);

}  // namespace jp2codec
