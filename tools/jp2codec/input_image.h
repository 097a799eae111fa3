// The image jp2codec encode reads: one or more PNM, PGX or PNG files whose
// channels, in order, become the components; rows are read as the encoder's
// input callback asks for them, never the whole image at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jp2codec/row_cache.h"

namespace jp2codec {

struct InputComponent {
    uint32_t width;
    uint32_t height;
    uint32_t precision;
    bool isSigned;
};

class InputImage {
public:
    // A single input named NAME_0.pgx stands for NAME_0.pgx, NAME_1.pgx, ...
    // as far as they exist. Throws with the reason when a file cannot be read.
    explicit InputImage(const std::vector<std::string>& paths);

    const std::vector<InputComponent>& components() const { return components_; }
    // The bytes of the image uncompressed: (width x precision) / 8 per row of
    // each component.
    uint64_t uncompressedBytes() const;

    // The JP2_Callback_Input; its context is the InputImage. Samples go out in
    // the machine's byte order.
    static int32_t supply(void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context);
    // Why supply stopped the encoder, once it returned kInputFailed.
    const std::string& failure() const { return failure_; }
    static constexpr int32_t kInputFailed = -1002;

private:
    struct Place {
        size_t source;
        uint32_t channel;
    };

    void addFile(const std::string& path);
    void copySamples(uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* samples);

    std::vector<std::unique_ptr<RowCache>> sources_;
    std::vector<uint32_t> sourceSampleBytes_;
    std::vector<InputComponent> components_;
    std::vector<Place> places_;
    std::string failure_;
};

// The encoder's sample width for a precision: 1, 2 or 4 bytes.
uint32_t sampleBytesOf(uint32_t precision);

}  // namespace jp2codec
