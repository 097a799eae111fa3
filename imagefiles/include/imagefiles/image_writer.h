// Writers of image files that take one row at a time, top to bottom. Every
// file is written under a temporary name and appears under its own name only
// at commit(); a writer destroyed before that leaves nothing behind. PNM and
// PGX writers also take a line segment of one component written straight to
// its place in the file, so a decoder can hand over samples in any order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imagefiles/image_shape.h"
#include "imagefiles/pending_file.h"

namespace imagefiles {

class ImageWriter {
public:
    virtual ~ImageWriter() = default;
    const ImageShape& shape() const { return shape_; }
    // The next row: shape().samplesPerRow() samples, each within the shape's range.
    virtual void writeRow(const uint32_t* samples) = 0;
    // The same for samples that fit a byte (maxima up to 255), as most
    // images come; writers take them without widening where they can.
    virtual void writeRow(const uint8_t* samples);
    // Every row is written: the files take their own names.
    virtual void commit() = 0;

protected:
    ImageShape shape_;

private:
    std::vector<uint32_t> widened_;
};

// Binary PGM (one channel) or PPM (three), maxval = the shape's maximum
// (1 to 65535); samples take two bytes, most significant first, above 255.
class PnmWriter : public ImageWriter {
public:
    PnmWriter(const std::string& path, const ImageShape& shape);
    void writeRow(const uint32_t* samples) override;
    void writeRow(const uint8_t* samples) override;
    // `count` samples of `channel` from (x, y) on, in the file's own form:
    // 1 byte each, or 2 most significant first above maxval 255.
    void writeSegment(uint32_t channel, uint32_t y, uint32_t x, uint32_t count, const void* samples);
    void commit() override;
    uint32_t sampleBytes() const { return sampleBytes_; }

private:
    void flushHeldLine();

    PendingFile file_;
    uint64_t headerLength_ = 0;
    uint32_t sampleBytes_ = 1;
    uint32_t nextRow_ = 0;
    std::vector<uint8_t> line_;
    // The interleaved line segment being merged, one channel after another.
    bool held_ = false;
    uint64_t heldStart_ = 0;
    uint32_t heldCount_ = 0;
};

struct PgxComponent {
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 8;  // 1 to 32
    bool isSigned = false;
};

// One PGX file per component: `path` out.pgx gives out_0.pgx, out_1.pgx, ...
class PgxWriter : public ImageWriter {
public:
    PgxWriter(const std::string& path, const std::vector<PgxComponent>& components, bool mostSignificantFirst);
    using ImageWriter::writeRow;
    // All components of one size: one sample of each per pixel, signed ones
    // sign-extended to 32 bits.
    void writeRow(const uint32_t* samples) override;
    // `count` samples of `component` from (x, y) on, in the file's own form:
    // 1, 2 or 4 bytes each (up to 8, 16, 32 bits) in the writer's byte order.
    void writeSegment(uint32_t component, uint32_t y, uint32_t x, uint32_t count, const void* samples);
    void commit() override;
    bool mostSignificantFirst() const { return mostSignificantFirst_; }
    static uint32_t sampleBytes(int depth) { return depth <= 8 ? 1 : depth <= 16 ? 2 : 4; }

private:
    struct ComponentFile {
        PgxComponent component;
        std::unique_ptr<PendingFile> file;
        uint64_t headerLength = 0;
    };

    std::vector<ComponentFile> files_;
    bool mostSignificantFirst_;
    uint32_t nextRow_ = 0;
    std::vector<uint8_t> line_;
};

// PNG of 1 to 4 channels (grey, grey and alpha, RGB, RGB and alpha): 8 bits
// for maxima up to 255, else 16; a maximum other than 255 or 65535 is scaled
// to the full range with rounding and its depth kept in an sBIT chunk.
std::unique_ptr<ImageWriter> openPngWriter(const std::string& path, const ImageShape& shape);

}  // namespace imagefiles
