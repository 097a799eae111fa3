/*
 * Gathers one or more image files into the encoder's components, with each file's channels
 * becoming consecutive components in order, and serves the encoder's input callback from them.
 * Each file gets a RowCache built from its open reader and from a function that reopens the path.
 * places_ maps every component back to its file and channel. supply catches any error, keeps its
 * message in failure_ and returns kInputFailed, so no exception crosses the C callback.
 */
#include "jp2codec/input_image.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "imagefiles/image_files.h"

namespace jp2codec {
namespace {

// The most bits the encoder takes per sample.
constexpr uint32_t kLargestPrecision = 28;
constexpr size_t kMostComponents = 16384;

std::vector<std::string> expandComponentFiles(const std::vector<std::string>& paths) {
    const std::string firstSuffix = "_0.pgx";
    // Only a lone path ending in _0.pgx with something before it is expanded: a_0.pgx brings in
    // a_1.pgx, a_2.pgx and so on, up to the first that does not exist.
    if (paths.size() != 1 || paths[0].size() <= firstSuffix.size() ||
        paths[0].compare(paths[0].size() - firstSuffix.size(), firstSuffix.size(), firstSuffix) != 0)
        return paths;
    std::string stem = paths[0].substr(0, paths[0].size() - firstSuffix.size());
    std::vector<std::string> files{paths[0]};
    for (size_t c = 1; c < kMostComponents; ++c) {
        std::string next = stem + "_" + std::to_string(c) + ".pgx";
        if (!std::filesystem::exists(next)) break;
        files.push_back(next);
    }
    return files;
}

// One channel of interleaved samples into a packed run.
template <typename Sample>
void gatherChannel(const uint8_t* interleaved, uint32_t channels, uint32_t count, uint8_t* out) {
    for (uint32_t i = 0; i < count; ++i) {
        Sample sample;
        // memcpy moves each sample without needing the bytes to be aligned for Sample. Source
        // samples lie channels apart, and output samples are packed.
        std::memcpy(&sample, interleaved + size_t{i} * channels * sizeof(Sample), sizeof(Sample));
        std::memcpy(out + size_t{i} * sizeof(Sample), &sample, sizeof(Sample));
    }
}

void requireReadableFile(const std::string& path) {
    // The error_code forms do not throw, so a path that is missing or cannot be examined passes
    // this check.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw std::runtime_error(path + " is a directory");
    if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0)
        throw std::runtime_error(path + " is empty");
}

}  // namespace

uint32_t sampleBytesOf(uint32_t precision) {
    return precision <= 8 ? 1 : precision <= 16 ? 2 : 4;
}

InputImage::InputImage(const std::vector<std::string>& paths) {
    for (const std::string& path : expandComponentFiles(paths)) addFile(path);
}

void InputImage::addFile(const std::string& path) {
    requireReadableFile(path);
    std::unique_ptr<imagefiles::ImageReader> reader = imagefiles::openImageReader(path);
    const imagefiles::ImageShape shape = reader->shape();
    auto precision = static_cast<uint32_t>(imagefiles::depthOf(shape.maximum));
    if (precision > kLargestPrecision)
        throw std::runtime_error(path + ": " + std::to_string(precision) + "-bit samples; the encoder takes at most " +
                                 std::to_string(kLargestPrecision));
    // The running total is checked, so several files together cannot exceed kMostComponents.
    if (components_.size() + shape.channels > kMostComponents)
        throw std::runtime_error(path + ": more than " + std::to_string(kMostComponents) + " components in all");
    uint32_t bytes = sampleBytesOf(precision);
    sources_.push_back(std::make_unique<RowCache>(
        std::move(reader), [path] { return imagefiles::openImageReader(path); }, bytes));
    sourceSampleBytes_.push_back(bytes);
    for (uint32_t channel = 0; channel < shape.channels; ++channel) {
        components_.push_back(InputComponent{shape.width, shape.height, precision, shape.isSigned});
        // An RGB PPM followed by a grey PGM gives components 0 to 2 from source 0, channels 0 to
        // 2, and component 3 from source 1, channel 0.
        places_.push_back(Place{sources_.size() - 1, channel});
    }
}

uint64_t InputImage::uncompressedBytes() const {
    uint64_t total = 0;
    for (const InputComponent& component : components_)
        total += (uint64_t{component.width} * component.precision >> 3) * component.height;
    return total;
}

void InputImage::copySamples(uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* samples) {
    if (component >= components_.size()) throw std::runtime_error("the encoder asked for a component the input lacks");
    const InputComponent& shape = components_[component];
    // x is checked first, so width - x cannot wrap. count is compared with that difference rather
    // than added to x.
    if (y >= shape.height || x > shape.width || count > shape.width - x)
        throw std::runtime_error("the encoder asked for samples outside the input image");
    const Place& place = places_[component];
    RowCache& rows = *sources_[place.source];
    uint32_t bytes = sourceSampleBytes_[place.source];
    uint32_t channels = rows.shape().channels;
    // The run starts at sample x x channels + channel: with three two-byte channels, x 10 and
    // channel 1 give byte (30 + 1) x 2 = 62.
    const uint8_t* row = rows.row(y) + (size_t{x} * channels + place.channel) * bytes;
    auto* out = static_cast<uint8_t*>(samples);
    if (channels == 1) {
        std::memcpy(out, row, size_t{count} * bytes);
    } else if (bytes == 1) {
        gatherChannel<uint8_t>(row, channels, count, out);
    } else if (bytes == 2) {
        gatherChannel<uint16_t>(row, channels, count, out);
    } else {
        gatherChannel<uint32_t>(row, channels, count, out);
    }
    // The rightmost tile of a band takes each row last.
    if (x + count == shape.width) rows.forgetRowsAbove(y);
}

int32_t InputImage::supply(void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* image = static_cast<InputImage*>(context);
    try {
        image->copySamples(component, y, x, count, samples);
        return 0;
    } catch (const std::exception& error) {
        image->failure_ = error.what();
        return kInputFailed;
    }
}

}  // namespace jp2codec
