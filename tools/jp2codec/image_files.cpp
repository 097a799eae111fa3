/*
 * Writes decoded samples to PGX, PGM or PPM files, with the format chosen by the output path's
 * suffix. Each sink writes its header at once and sets every file to its full final length. It
 * then places each segment the decoder hands it at an offset computed from component, row and
 * column. PGX keeps one file per component, while PGM and PPM keep one file with the components
 * interleaved. finish must come last, because it flushes what is held and hands all the files to
 * commitAll together.
 */
#include "jp2codec/image_files.h"

#include <stdexcept>

#include "jp2codec/pending_file.h"

namespace jp2codec {
namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

uint32_t bytesPerSample(uint32_t precision) {
    // 1 to 8 bits take one byte, 9 to 16 take two, and anything above takes four.
    return precision <= 8 ? 1 : (precision <= 16 ? 2 : 4);
}

// PGX: a one-line header, then the samples of one component, row by row.
class PgxSink : public ImageSink {
public:
    PgxSink(const std::string& path, const std::vector<ComponentShape>& components, bool mostSignificantFirst)
        : components_(components), mostSignificantFirst_(mostSignificantFirst) {
        // The four-character suffix is dropped and each component gets its own name: out.pgx gives
        // out_0.pgx, out_1.pgx and so on.
        std::string stem = path.substr(0, path.size() - 4);
        for (size_t c = 0; c < components.size(); ++c) {
            const ComponentShape& shape = components[c];
            files_.push_back(std::make_unique<PendingFile>(stem + "_" + std::to_string(c) + ".pgx"));
            // A signed 12-bit 640 x 480 component written most significant byte first gives "PG ML
            // -12 640 480\n", which is 18 bytes.
            std::string header = std::string("PG ") + (mostSignificantFirst ? "ML" : "LM") + " " +
                                 (shape.isSigned ? "-" : "+") + std::to_string(shape.precision) + " " +
                                 std::to_string(shape.width) + " " + std::to_string(shape.height) + "\n";
            files_[c]->writeAt(0, header.data(), header.size());
            headerLengths_.push_back(header.size());
            files_[c]->setLength(header.size() + uint64_t{shape.width} * shape.height * bytesPerSample(shape.precision));
        }
    }
    void writeSegment(uint16_t component, uint32_t y, uint32_t x, uint32_t count, const void* samples) override {
        const ComponentShape& shape = components_.at(component);
        uint32_t bytes = bytesPerSample(shape.precision);
        // With that 18-byte header and 2-byte samples, row 2 column 10 starts at 18 + (2 x 640 +
        // 10) x 2 = 2598.
        files_[component]->writeAt(headerLengths_[component] + (uint64_t{y} * shape.width + x) * bytes, samples,
                                   size_t{count} * bytes);
    }
    bool wantsMostSignificantFirst() const override { return mostSignificantFirst_; }
    void finish() override {
        std::vector<PendingFile*> files;
        for (const auto& file : files_) files.push_back(file.get());
        commitAll(files);
    }

private:
    std::vector<ComponentShape> components_;
    bool mostSignificantFirst_;
    std::vector<std::unique_ptr<PendingFile>> files_;
    std::vector<uint64_t> headerLengths_;
};

// PGM or PPM (binary): samples of all components interleaved, most significant
// byte first above 8 bits; a segment of one component is merged into its place.
class PnmSink : public ImageSink {
public:
    PnmSink(const std::string& path, const std::vector<ComponentShape>& components) : components_(components) {
        // openImageSink builds this sink only with one or three components, so front() exists.
        // Every component must match it because all of them share one header.
        const ComponentShape& first = components.front();
        for (const ComponentShape& shape : components) {
            if (shape.isSigned) throw std::runtime_error("PGM and PPM hold unsigned samples only; write .pgx");
            if (shape.width != first.width || shape.height != first.height || shape.precision != first.precision)
                throw std::runtime_error("PPM needs three components of one size and depth; write .pgx");
            if (shape.precision > 16) throw std::runtime_error("PGM and PPM hold at most 16 bits; write .pgx");
        }
        file_ = std::make_unique<PendingFile>(path);
        std::string header = std::string(components.size() == 3 ? "P6" : "P5") + "\n" + std::to_string(first.width) +
                             " " + std::to_string(first.height) + "\n" +
                             std::to_string((1u << first.precision) - 1) + "\n";
        file_->writeAt(0, header.data(), header.size());
        headerLength_ = header.size();
        bytes_ = bytesPerSample(first.precision);
        file_->setLength(headerLength_ + uint64_t{first.width} * first.height * components.size() * bytes_);
    }
    // The components of one line segment arrive one after another, so the
    // interleaved segment is held until a segment of another place arrives.
    void writeSegment(uint16_t component, uint32_t y, uint32_t x, uint32_t count, const void* samples) override {
        const ComponentShape& shape = components_.at(component);
        size_t channels = components_.size();
        // Offsets count whole pixels of all channels: with three two-byte channels, pixel (y, x)
        // sits at header + (y x width + x) x 6.
        uint64_t start = headerLength_ + (uint64_t{y} * shape.width + x) * channels * bytes_;
        if (channels == 1) {
            file_->writeAt(start, samples, size_t{count} * bytes_);
            return;
        }
        // A segment at a new place first flushes the held one. It then reads back the bytes
        // already in the file there, so components not yet written for this place keep their
        // earlier bytes.
        if (!held_ || heldStart_ != start || heldCount_ != count) {
            writeHeldLine();
            line_.resize(size_t{count} * channels * bytes_);
            file_->readAt(start, line_.data(), line_.size());
            held_ = true;
            heldStart_ = start;
            heldCount_ = count;
        }
        const auto* source = static_cast<const uint8_t*>(samples);
        // Each component sits at its own offset within a pixel: component 1 of three two-byte
        // channels goes to bytes 2 and 3 of every 6.
        uint8_t* target = &line_[component * bytes_];
        size_t stride = channels * bytes_;
        if (bytes_ == 1) {
            for (uint32_t i = 0; i < count; ++i) target[i * stride] = source[i];
        } else {
            // The two bytes are copied in the order they arrive. This sink asks for most
            // significant first through wantsMostSignificantFirst, as PNM files above 8 bits
            // require.
            for (uint32_t i = 0; i < count; ++i) {
                target[i * stride] = source[2 * i];
                target[i * stride + 1] = source[2 * i + 1];
            }
        }
    }
    void finish() override {
        // Without this step the last held segment would never reach the file.
        writeHeldLine();
        commitAll({file_.get()});
    }
    bool wantsMostSignificantFirst() const override { return true; }

private:
    void writeHeldLine() {
        if (held_) file_->writeAt(heldStart_, line_.data(), line_.size());
        held_ = false;
    }

    std::vector<ComponentShape> components_;
    std::unique_ptr<PendingFile> file_;
    uint64_t headerLength_ = 0;
    uint32_t bytes_ = 1;
    std::vector<uint8_t> line_;
    bool held_ = false;
    uint64_t heldStart_ = 0;
    uint32_t heldCount_ = 0;
};

}  // namespace

std::unique_ptr<ImageSink> openImageSink(const std::string& path, const std::vector<ComponentShape>& components,
                                         bool mostSignificantFirst) {
    if (endsWith(path, ".pgx")) return std::make_unique<PgxSink>(path, components, mostSignificantFirst);
    // A .pgm or .ppm path with the wrong component count falls through to the error that names the
    // count.
    if (endsWith(path, ".pgm") && components.size() == 1) return std::make_unique<PnmSink>(path, components);
    if (endsWith(path, ".ppm") && components.size() == 3) return std::make_unique<PnmSink>(path, components);
    if (endsWith(path, ".pgm") || endsWith(path, ".ppm"))
        throw std::runtime_error(path + ": .pgm takes one component and .ppm three; this image has " +
                                 std::to_string(components.size()) + "; write .pgx");
    throw std::runtime_error(path + ": the output must end in .pgx, .pgm or .ppm");
}

}  // namespace jp2codec
