/*
 * Writes each PGX component to its own PendingFile, with the header written and the file sized up
 * front, so rows and segments can land at any offset in any order. writeRow spreads an interleaved
 * row across the components, and writeSegment places raw samples of one component directly. commit
 * closes every file before renaming any of them into place.
 */
#include <algorithm>

#include "imagefiles/image_files.h"
#include "imagefiles/image_writer.h"

namespace imagefiles {

PgxWriter::PgxWriter(const std::string& path, const std::vector<PgxComponent>& components, bool mostSignificantFirst)
    : mostSignificantFirst_(mostSignificantFirst) {
    if (components.empty()) throw ImageFileError(path + ": an image without components");
    const PgxComponent& first = components.front();
    shape_.width = first.width;
    shape_.height = first.height;
    shape_.channels = static_cast<uint32_t>(components.size());
    // The shape's maximum and sign come from the first component only; later components may differ
    // in depth and sign.
    shape_.maximum = maximumOfDepth(first.depth);
    shape_.isSigned = first.isSigned;
    for (std::size_t c = 0; c < components.size(); ++c) {
        const PgxComponent& component = components[c];
        if (component.depth < 1 || component.depth > 32) throw ImageFileError(path + ": PGX depths run from 1 to 32 bits");
        // Each file is owned by its entry. If a later component throws, the files already made are
        // destroyed and their temporary names removed.
        ComponentFile entry{component, std::make_unique<PendingFile>(pgxComponentPath(path, c)), 0};
        // For example, ML, unsigned, depth 12 at 640 by 480 gives "PG ML +12 640 480\n", which is
        // 18 bytes.
        std::string header = std::string("PG ") + (mostSignificantFirst ? "ML" : "LM") + " " +
                             (component.isSigned ? "-" : "+") + std::to_string(component.depth) + " " +
                             std::to_string(component.width) + " " + std::to_string(component.height) + "\n";
        entry.file->writeAt(0, header.data(), header.size());
        entry.headerLength = header.size();
        // Sizing the file to header plus every sample fixes its length before any row is written.
        // Regions never written read back as zeros.
        entry.file->setLength(entry.headerLength +
                              uint64_t{component.width} * component.height * sampleBytes(component.depth));
        files_.push_back(std::move(entry));
    }
}

void PgxWriter::writeRow(const uint32_t* samples) {
    if (nextRow_ >= shape_.height) throw ImageFileError(files_.front().file->path() + ": more rows than the image has");
    std::size_t channels = files_.size();
    for (std::size_t c = 0; c < channels; ++c) {
        const ComponentFile& entry = files_[c];
        // Whole rows need every component at the first component's size. This is checked on each
        // call, so writeSegment stays usable for components of other sizes.
        if (entry.component.width != shape_.width || entry.component.height != shape_.height) {
            throw ImageFileError(entry.file->path() + ": whole rows need components of one size");
        }
        uint32_t bytes = sampleBytes(entry.component.depth);
        line_.resize(std::size_t{shape_.width} * bytes);
        for (uint32_t x = 0; x < shape_.width; ++x) {
            // Samples are interleaved by pixel; component c of pixel x sits at x * channels + c.
            uint32_t value = samples[x * channels + c];
            uint8_t* out = &line_[std::size_t{x} * bytes];
            for (uint32_t b = 0; b < bytes; ++b) {
                // With 2 bytes and ML, b = 0 shifts by 8 and b = 1 by 0, so 0x0ABC is written as
                // 0x0A 0xBC.
                uint32_t shift = 8 * (mostSignificantFirst_ ? bytes - 1 - b : b);
                out[b] = static_cast<uint8_t>(value >> shift);
            }
        }
        // For example, header 18, row 3 and 1280 bytes per line put the row at byte 18 + 3 * 1280
        // = 3858.
        entry.file->writeAt(entry.headerLength + uint64_t{nextRow_} * line_.size(), line_.data(), line_.size());
    }
    ++nextRow_;
}

void PgxWriter::writeSegment(uint32_t component, uint32_t y, uint32_t x, uint32_t count, const void* samples) {
    if (component >= files_.size()) throw ImageFileError(files_.front().file->path() + ": no component " + std::to_string(component));
    const ComponentFile& entry = files_[component];
    const PgxComponent& shape = entry.component;
    // Writing the count test as width - x avoids overflowing x + count. With width 10 and x 7, a
    // count of 4 exceeds 3 and is rejected.
    if (y >= shape.height || x > shape.width || count > shape.width - x) {
        throw ImageFileError(entry.file->path() + ": a line segment outside the image");
    }
    uint32_t bytes = sampleBytes(shape.depth);
    // The caller's bytes are copied unchanged, so they must already be samples of the file's width
    // in the file's byte order.
    entry.file->writeAt(entry.headerLength + (uint64_t{y} * shape.width + x) * bytes, samples, std::size_t{count} * bytes);
}

// Every file is closed before any rename, so a close failure leaves no component under its final
// name.
void PgxWriter::commit() {
    for (ComponentFile& entry : files_) entry.file->close();
    for (ComponentFile& entry : files_) entry.file->rename();
}

}  // namespace imagefiles
