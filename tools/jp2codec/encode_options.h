// What jp2codec encode is asked to do, from its command line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jp2codec/option_values.h"

namespace jp2codec {

enum class SizeTarget { None, Rate, Size, Quality };

struct EncodeOptions {
    std::vector<std::string> inputs;
    std::string output;
    bool jp2File = false;

    bool lossy = false;
    SizeTarget target = SizeTarget::None;
    double rate = 0;       // 1:rate
    uint64_t size = 0;     // bytes of the whole output
    uint32_t quality = 0;  // 1 to 100

    std::optional<uint32_t> levels;
    std::optional<Pair> tile;
    std::optional<Pair> tileOffset;
    std::optional<Pair> imageOffset;
    std::optional<Pair> block;
    std::optional<uint32_t> blockStyle;
    // Precinct sizes in samples, from the highest resolution down.
    std::vector<Pair> precincts;
    std::optional<uint32_t> progression;
    bool sop = false;
    bool eph = false;
    std::optional<uint32_t> guardBits;
    std::optional<uint32_t> quantStyle;
    // Left, top, width and height in thousandths of the image.
    std::optional<std::array<uint32_t, 4>> roi;
};

// Throws UsageError or BadOption.
EncodeOptions parseEncodeOptions(const std::vector<std::string>& arguments);

// The levels the encoder uses when --levels is not given.
constexpr uint32_t kDefaultLevels = 5;
// The rate --lossy takes alone, as the plug-in's save options first offer it.
constexpr double kDefaultLossyRate = 10;

// The precinct size of a resolution (0 the lowest) when the image has `levels`
// decomposition levels: the list runs from the highest resolution down and its
// last size repeats. The list must not be empty.
const Pair& precinctOfResolution(const EncodeOptions& options, uint32_t levels, uint32_t resolution);

// The target size in bytes the plug-in's save options give a ratio: the
// uncompressed bytes, (width x bit depth) / 8 per row of each component,
// divided by the ratio and rounded up.
uint64_t targetSizeForRatio(uint64_t uncompressedBytes, double ratio);
// A quality of 1 to 100 as the plug-in maps it: ratio 501 - 5 x quality.
double ratioForQuality(uint32_t quality);

}  // namespace jp2codec
