/*
 * Turns reference image files and decoded codestreams into Planes of int32 samples, and compares
 * two planes. readReferenceImage picks the PGX or PNM parser by the file's first two bytes.
 * decodeImage starts a decoder over an in-memory stream, sizes one Plane per component from the
 * decoder's properties, then lets the codec push runs of samples through collectSegment, which
 * uses a Collector to find the target plane and the byte order. comparePlanes reduces two planes
 * to a peak and a mean squared difference.
 */
#include "image_planes.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "jp2_codec.h"
#include "memory_stream.h"

namespace testsupport {
namespace {

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A missing or unreadable file throws, so a test fails loudly instead of comparing against an
    // empty image.
    if (!file) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The header is the first line only; samples start right after its newline, and bytes.at throws if
// the file ends before width times height samples.
std::vector<Plane> readPgx(const std::vector<uint8_t>& bytes) {
    size_t end = 0;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    std::istringstream header(std::string(bytes.begin(), bytes.begin() + end));
    std::string magic, order, depth;
    Plane plane;
    header >> magic >> order;
    // The sign and depth may be written together ("+8") or apart ("+ 8").
    header >> depth;
    if (depth == "+" || depth == "-") {
        std::string digits;
        header >> digits;
        depth += digits;
    }
    header >> plane.width >> plane.height;
    plane.isSigned = depth[0] == '-';
    // The sign character is stripped before stoul, so "-12" gives precision 12 with isSigned set.
    plane.precision = static_cast<uint32_t>(std::stoul(depth.substr(depth[0] == '+' || depth[0] == '-' ? 1 : 0)));
    // Sample width follows the precision: 1 byte up to 8 bits, 2 up to 16, otherwise 4, with no
    // padding between samples.
    uint32_t bytesPerSample = plane.precision <= 8 ? 1 : (plane.precision <= 16 ? 2 : 4);
    // "ML" means most significant byte first; any other order string is read least significant
    // first.
    bool bigEndian = order == "ML";
    size_t at = end + 1;
    plane.samples.resize(size_t{plane.width} * plane.height);
    for (int32_t& sample : plane.samples) {
        uint32_t value = 0;
        for (uint32_t b = 0; b < bytesPerSample; ++b) {
            uint32_t byte = bytes.at(at + b);
            value |= bigEndian ? byte << (8 * (bytesPerSample - 1 - b)) : byte << (8 * b);
        }
        at += bytesPerSample;
        // Narrow signed samples are sign-extended by flipping and subtracting the sign bit: for
        // one byte, 0xFF gives 0x7F - 0x80 = -1 and 0x01 gives 0x81 - 0x80 = 1. Four-byte samples
        // already fill int32 and are cast directly.
        if (plane.isSigned && bytesPerSample < 4) {
            uint32_t signBit = 1u << (8 * bytesPerSample - 1);
            sample = static_cast<int32_t>(value ^ signBit) - static_cast<int32_t>(signBit);
        } else {
            sample = static_cast<int32_t>(value);
        }
    }
    return {plane};
}

// Parses binary PGM/PPM: P6 is taken as three interleaved channels, anything else as one.
std::vector<Plane> readPnm(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    // Returns the next whitespace-separated token, skipping '#' comments to the end of their line;
    // an empty string at the end of input makes the following stoul throw.
    auto token = [&]() {
        std::string text;
        while (at < bytes.size()) {
            char c = static_cast<char>(bytes[at]);
            if (c == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                if (!text.empty()) break;
                ++at;
            } else {
                text += c;
                ++at;
            }
        }
        return text;
    };
    std::string magic = token();
    uint32_t width = static_cast<uint32_t>(std::stoul(token()));
    uint32_t height = static_cast<uint32_t>(std::stoul(token()));
    uint32_t maximum = static_cast<uint32_t>(std::stoul(token()));
    // Skips the single whitespace byte after the maximum value, which is where the binary samples
    // begin.
    ++at;
    size_t channels = magic == "P6" ? 3 : 1;
    // A maximum above 255 means two bytes per sample, most significant first.
    uint32_t bytesPerSample = maximum > 255 ? 2 : 1;
    std::vector<Plane> planes(channels);
    for (Plane& plane : planes) {
        plane.width = width;
        plane.height = height;
        plane.precision = 0;
        while ((1u << plane.precision) - 1 < maximum) ++plane.precision;
        plane.samples.resize(size_t{width} * height);
    }
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        for (size_t c = 0; c < channels; ++c) {
            uint32_t value = bytes.at(at);
            if (bytesPerSample == 2) value = value << 8 | bytes.at(at + 1);
            at += bytesPerSample;
            planes[c].samples[i] = static_cast<int32_t>(value);
        }
    }
    return planes;
}

// Shared between decodeImage and the write callback: the planes to fill, the decoder's byte order
// for 16-bit samples, a count of calls and whether every call stayed inside its plane.
struct Collector {
    std::vector<Plane>* planes;
    bool mostSignificantFirst;
    uint64_t segments;
    bool inBounds;
};

int32_t collectSegment(const void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* collector = static_cast<Collector*>(context);
    ++collector->segments;
    Plane& plane = (*collector->planes).at(component);
    // Written as count > width - x after checking x <= width so the sum x + count cannot wrap; for
    // width 10, x 8, count 3 is refused. A refused run writes nothing and only clears inBounds,
    // while 0 is still returned.
    if (y >= plane.height || x > plane.width || count > plane.width - x) {
        collector->inBounds = false;
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(samples);
    // The sample size is derived from the plane's precision exactly as in readPgx, so the decoder
    // is expected to hand over samples in that width.
    uint32_t size = plane.precision <= 8 ? 1 : (plane.precision <= 16 ? 2 : 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* sample = bytes + size_t{i} * size;
        int64_t value = 0;
        if (size == 1) {
            value = plane.isSigned ? static_cast<int8_t>(sample[0]) : sample[0];
        } else if (size == 2) {
            uint32_t word = collector->mostSignificantFirst ? (sample[0] << 8 | sample[1]) : (sample[1] << 8 | sample[0]);
            value = plane.isSigned ? static_cast<int16_t>(word) : word;
        } else {
            // Four-byte samples are copied in host order, unlike 16-bit ones which follow the
            // decoder's byte order.
            int32_t word;
            std::memcpy(&word, sample, 4);
            value = word;
        }
        plane.samples[size_t{y} * plane.width + x + i] = static_cast<int32_t>(value);
    }
    return 0;
}

}  // namespace

std::vector<Plane> readReferenceImage(const std::string& path) {
    std::vector<uint8_t> bytes = fileBytes(path);
    // Files starting "PG" go to the PGX reader; everything else is treated as PNM.
    if (bytes.size() > 2 && bytes[0] == 'P' && bytes[1] == 'G') return readPgx(bytes);
    return readPnm(bytes);
}

DecodeResult decodeImage(const std::vector<uint8_t>& bytes, const DecodeOptions& options) {
    DecodeResult result;
    MemoryStream stream{bytes};
    CountingMemory memory;
    JP2_Decompress_Handle handle = nullptr;
    result.startStatus = startDecoder(stream, memory, &handle);
    if (result.startStatus != JP2_OK) {
        // A failed start may still leave a handle, which must be ended even though nothing was
        // decoded.
        if (handle) JP2_Decompress_End(handle);
        return result;
    }
    if (options.reduce) JP2_Decompress_SetProp(handle, JP2_Prop_Reduce, options.reduce);
    if (options.zoom) JP2_Decompress_SetProp(handle, JP2_Prop_Zoom, options.zoom);
    // Options are set before the properties are read, so the sizes and byte order read back
    // already reflect reduce, zoom and the requested order.
    if (options.byteOrder >= 0) JP2_Decompress_SetProp(handle, JP2_Prop_ByteOrder, options.byteOrder);
    JP2_Property_Value value = 0, order = 0;
    JP2_Decompress_GetProp(handle, JP2_Prop_Components, &value, 0, 0);
    JP2_Decompress_GetProp(handle, JP2_Prop_ByteOrder, &order, 0, 0);
    result.planes.resize(static_cast<size_t>(value));
    for (int32_t c = 0; c < value; ++c) {
        Plane& plane = result.planes[c];
        JP2_Property_Value property = 0;
        JP2_Decompress_GetProp(handle, JP2_Prop_Width, &property, 0, c);
        plane.width = static_cast<uint32_t>(property);
        JP2_Decompress_GetProp(handle, JP2_Prop_Height, &property, 0, c);
        plane.height = static_cast<uint32_t>(property);
        JP2_Decompress_GetProp(handle, JP2_Prop_BitDepth, &property, 0, c);
        plane.precision = static_cast<uint32_t>(property);
        JP2_Decompress_GetProp(handle, JP2_Prop_Signed, &property, 0, c);
        plane.isSigned = property != 0;
        // Each sample starts at INT32_MIN, so any position no segment wrote stays visibly
        // different from decoded data.
        plane.samples.assign(size_t{plane.width} * plane.height, INT32_MIN);
    }
    Collector collector{&result.planes, order == JP2_ByteOrder_MostSignificantFirst, 0, true};
    // The callback and its context must be in place before JP2_Decompress_Image, which drives
    // every write into the planes.
    JP2_Decompress_SetProp(handle, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(collectSegment));
    JP2_Decompress_SetProp(handle, JP2_Prop_WriteContext, reinterpret_cast<intptr_t>(&collector));
    result.imageStatus = JP2_Decompress_Image(handle);
    result.segments = collector.segments;
    result.segmentsInBounds = collector.inBounds;
    JP2_Decompress_End(handle);
    return result;
}

PlaneDifference comparePlanes(const Plane& a, const Plane& b) {
    PlaneDifference difference;
    // Planes of different sample counts report a peak of INT64_MAX and a mean squared difference
    // of 0.
    if (a.samples.size() != b.samples.size()) {
        difference.peak = INT64_MAX;
        return difference;
    }
    double sum = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) {
        // The difference is taken in 64 bits so extremes such as INT32_MIN against INT32_MAX
        // cannot overflow.
        int64_t delta = int64_t{a.samples[i]} - b.samples[i];
        int64_t magnitude = delta < 0 ? -delta : delta;
        if (magnitude > difference.peak) difference.peak = magnitude;
        sum += static_cast<double>(delta) * static_cast<double>(delta);
    }
    difference.meanSquared = a.samples.empty() ? 0 : sum / static_cast<double>(a.samples.size());
    return difference;
}

}  // namespace testsupport
