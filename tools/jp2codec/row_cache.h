// The rows of one image file as the encoder asks for them. The encoder codes
// the image tile by tile and asks for each tile's rows top to bottom, so the
// rows of one band of tiles are asked for once per tile across: they are read
// once and kept until the band's rightmost tile has taken them: at most a band
// and one row are held. An image one tile wide keeps a single row.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "imagefiles/image_reader.h"

namespace jp2codec {

class RowCache {
public:
    using Opener = std::function<std::unique_ptr<imagefiles::ImageReader>()>;

    // Reads from `reader`, which `reopen` opens afresh; `sampleBytes` (1, 2
    // or 4) is how wide each kept sample is.
    RowCache(std::unique_ptr<imagefiles::ImageReader> reader, Opener reopen, uint32_t sampleBytes);

    const imagefiles::ImageShape& shape() const { return reader_->shape(); }
    // Row y, its samples interleaved as the file has them, each `sampleBytes`
    // wide in the machine's byte order; valid until the next call.
    const uint8_t* row(uint32_t y);
    // Rows above `y` will not be asked for again (or, if they are, the file is
    // read again from its start).
    void forgetRowsAbove(uint32_t y);
    // How many rows are held now.
    size_t keptRows() const { return kept_.size(); }

private:
    void readNextRow(bool keep);
    std::vector<uint8_t> freshRow();

    Opener reopen_;
    uint32_t sampleBytes_;
    std::unique_ptr<imagefiles::ImageReader> reader_;
    std::vector<uint32_t> wide_;
    // Rows firstKept_ to nextToRead_ - 1.
    std::deque<std::vector<uint8_t>> kept_;
    std::vector<std::vector<uint8_t>> spare_;
    uint32_t firstKept_ = 0;
    uint32_t nextToRead_ = 0;
};

}  // namespace jp2codec
