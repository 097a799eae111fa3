/*
 * Serves image rows to the encoder from a reader that only reads forward. Each row is read as
 * 32-bit samples into wide_, narrowed to sampleBytes_ per sample, and kept in a deque covering
 * rows firstKept_ to nextToRead_ - 1. Buffers dropped from the deque go to spare_ for reuse.
 * Asking for a row above the kept run opens the file again and reads from row 0.
 */
#include "jp2codec/row_cache.h"

#include <cstring>

namespace jp2codec {

RowCache::RowCache(std::unique_ptr<imagefiles::ImageReader> reader, Opener reopen, uint32_t sampleBytes)
    : reopen_(std::move(reopen)), sampleBytes_(sampleBytes), reader_(std::move(reader)) {
    wide_.resize(static_cast<size_t>(reader_->shape().samplesPerRow()));
}

std::vector<uint8_t> RowCache::freshRow() {
    // A new buffer holds a whole row: 300 samples at 2 bytes give 600 bytes.
    if (spare_.empty()) return std::vector<uint8_t>(wide_.size() * sampleBytes_);
    std::vector<uint8_t> row = std::move(spare_.back());
    spare_.pop_back();
    return row;
}

void RowCache::readNextRow(bool keep) {
    reader_->readRow(wide_.data());
    ++nextToRead_;
    if (!keep) {
        // This is reached only while kept_ is empty, so the empty run moves on to start at the
        // next row.
        firstKept_ = nextToRead_;
        return;
    }
    std::vector<uint8_t> row = freshRow();
    // Widths of 1 and 2 keep only the low byte or the low 16 bits. Any other width copies the
    // 32-bit samples whole.
    switch (sampleBytes_) {
        case 1:
            for (size_t i = 0; i < wide_.size(); ++i) row[i] = static_cast<uint8_t>(wide_[i]);
            break;
        case 2:
            for (size_t i = 0; i < wide_.size(); ++i) {
                auto narrow = static_cast<uint16_t>(wide_[i]);
                std::memcpy(&row[2 * i], &narrow, 2);
            }
            break;
        default:
            std::memcpy(row.data(), wide_.data(), row.size());
            break;
    }
    kept_.push_back(std::move(row));
}

const uint8_t* RowCache::row(uint32_t y) {
    if (y < firstKept_) {
        reader_ = reopen_();
        for (std::vector<uint8_t>& row : kept_) spare_.push_back(std::move(row));
        kept_.clear();
        firstKept_ = nextToRead_ = 0;
    }
    // Rows passed over on the way to y are kept only to keep the kept rows
    // one unbroken run.
    while (nextToRead_ <= y) readNextRow(nextToRead_ == y || !kept_.empty());
    return kept_[y - firstKept_].data();
}

void RowCache::forgetRowsAbove(uint32_t y) {
    // If kept_ runs out first, firstKept_ stops short of y.
    while (firstKept_ < y && !kept_.empty()) {
        spare_.push_back(std::move(kept_.front()));
        kept_.pop_front();
        ++firstKept_;
    }
}

}  // namespace jp2codec
