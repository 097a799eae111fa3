/*
 * Turns the encode command line into EncodeOptions. parseEncodeOptions walks the arguments once,
 * handing each option's value to a small parser that checks its range and form. setTarget keeps
 * --rate, --size and --quality apart and marks the coding lossy. Once all words are read,
 * checkConsistency tests how the options combine, a lossy encode without a target gets
 * kDefaultLossyRate, and the last file becomes the output, whose extension picks a JP2 file or a
 * bare codestream.
 */
#include "jp2codec/encode_options.h"

#include <algorithm>
#include <cmath>

#include "imagefiles/image_files.h"

namespace jp2codec {
namespace {

// Indexed by the progression value sent to the encoder, so LRCP is 0 and CPRL is 4.
const char* const kProgressionNames[] = {"LRCP", "RLCP", "RPCL", "PCRL", "CPRL"};

// The style bits the encoder offers: every one but bypass (1).
constexpr uint32_t kOfferedBlockStyles = 2 | 4 | 8 | 16 | 32;

uint32_t progressionOf(const std::string& text) {
    for (uint32_t order = 0; order < 5; ++order)
        if (text == kProgressionNames[order]) return order;
    throw BadOption("--order takes LRCP, RLCP, RPCL, PCRL or CPRL, not '" + text + "'");
}

// Each side must be a power of two from 4 to 1024, and their product at most 4096. E.g. 64x64
// passes, while 128x64 (8192 samples) is refused.
Pair blockSize(const std::string& text) {
    Pair size = wholePair("--block", text, 'x', 4, 1024);
    if (!isPowerOfTwo(size.first) || !isPowerOfTwo(size.second) || size.first * size.second > 4096)
        throw BadOption("--block takes powers of two from 4 to 1024 with at most 4096 samples in all, not '" + text +
                        "'");
    return size;
}

// Splits the text on commas and checks each part as a pair of powers of two from 1 to 32768. E.g.
// "256x256,128x128" gives two sizes, the highest resolution first.
std::vector<Pair> precinctSizes(const std::string& text) {
    std::vector<Pair> sizes;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        Pair size = wholePair("--precincts", part, 'x', 1, 32768);
        if (!isPowerOfTwo(size.first) || !isPowerOfTwo(size.second))
            throw BadOption("--precincts takes sizes that are powers of two, not '" + part + "'");
        sizes.push_back(size);
        if (comma == std::string::npos) return sizes;
        start = comma + 1;
    }
}

// A sum of style bits up to 63. Any bit outside kOfferedBlockStyles, which leaves only bit 1, is
// refused, so 6 passes and 3 does not.
uint32_t blockStyle(const std::string& text) {
    uint32_t style = wholeNumber("--block-style", text, 0, 63);
    if (style & ~kOfferedBlockStyles)
        throw BadOption("--block-style adds up 2 (reset), 4 (terminate each pass), 8 (vertically causal), 16 "
                        "(predictable termination) and 32 (segmentation symbols); bypass (1) is not offered, not '" +
                        text + "'");
    return style;
}

std::array<uint32_t, 4> regionOfInterest(const std::string& text) {
    // Takes exactly four values, each from 0 to 1000.
    std::vector<uint32_t> values = wholeList("--roi", text, 4, 0, 1000);
    // Width and height must be above 0, and the region must end within 1000 on each axis. E.g.
    // 250,250,500,500 passes, while 600,0,500,100 reaches 1100 and is refused.
    if (values[2] == 0 || values[3] == 0 || values[0] + values[2] > 1000 || values[1] + values[3] > 1000)
        throw BadOption("--roi takes a region inside the image with a width and height above 0, in thousandths, not '" +
                        text + "'");
    return {values[0], values[1], values[2], values[3]};
}

// This is called before the option's value is parsed, so any second target fails, even the same
// option given twice.
void setTarget(EncodeOptions& options, SizeTarget target) {
    if (options.target != SizeTarget::None) throw UsageError("--rate, --size and --quality exclude each other");
    options.target = target;
    options.lossy = true;
}

// lossless is passed separately because EncodeOptions has no field for it. options.lossy is
// already true for any size target, so --lossless with --rate fails here.
void checkConsistency(const EncodeOptions& options, bool lossless) {
    if (lossless && options.lossy) throw UsageError("--lossless excludes --lossy, --rate, --size and --quality");
    uint32_t levels = options.levels.value_or(kDefaultLevels);
    // At most levels + 1 sizes are allowed, e.g. up to 6 with 5 levels.
    if (options.precincts.size() > levels + 1)
        throw BadOption("--precincts gives " + std::to_string(options.precincts.size()) + " sizes for " +
                        std::to_string(levels + 1) + " resolutions");
    // Resolutions from levels down to 1 are checked, so a size of 1 passes only as the entry that
    // falls to resolution 0 alone. E.g. with 5 levels, "64x64,1x1" gives 1x1 to resolution 4 and
    // is refused.
    for (uint32_t resolution = levels; resolution > 0 && !options.precincts.empty(); --resolution) {
        const Pair& size = precinctOfResolution(options, levels, resolution);
        if (size.first == 1 || size.second == 1)
            throw BadOption("--precincts: a size of 1 is allowed only at the lowest resolution");
    }
    // The quantization style must agree with lossy, whose value here already counts any size
    // target.
    if (options.quantStyle) {
        if (*options.quantStyle == 0 && options.lossy)
            throw BadOption("--quant-style 0 (no quantization) goes with --lossless; lossy coding takes 1 or 2");
        if (*options.quantStyle != 0 && !options.lossy)
            throw BadOption("--quant-style " + std::to_string(*options.quantStyle) +
                            " goes with lossy coding; --lossless takes 0");
    }
}

}  // namespace

// Words that are not options are files in any position. The last is the output and the rest, in
// order, are the inputs.
EncodeOptions parseEncodeOptions(const std::vector<std::string>& arguments) {
    EncodeOptions options;
    std::vector<std::string> files;
    bool lossless = false;
    ArgumentCursor cursor(arguments);
    while (!cursor.done()) {
        const std::string& word = cursor.take();
        if (!ArgumentCursor::isOption(word)) {
            files.push_back(word);
        } else if (word == "--lossless") {
            lossless = true;
        } else if (word == "--lossy") {
            options.lossy = true;
        } else if (word == "--rate") {
            setTarget(options, SizeTarget::Rate);
            options.rate = realNumber(word, cursor.valueOf(word), 1);
        } else if (word == "--size") {
            setTarget(options, SizeTarget::Size);
            options.size = wholeNumber64(word, cursor.valueOf(word), 1);
        } else if (word == "--quality") {
            setTarget(options, SizeTarget::Quality);
            options.quality = wholeNumber(word, cursor.valueOf(word), 1, 100);
        } else if (word == "--levels") {
            options.levels = wholeNumber(word, cursor.valueOf(word), 0, 16);
        } else if (word == "--tile") {
            options.tile = wholePair(word, cursor.valueOf(word), 'x', 1, UINT32_MAX);
        } else if (word == "--tile-offset") {
            options.tileOffset = wholePair(word, cursor.valueOf(word), ',', 0, UINT32_MAX);
        } else if (word == "--image-offset") {
            options.imageOffset = wholePair(word, cursor.valueOf(word), ',', 0, UINT32_MAX);
        } else if (word == "--block") {
            options.block = blockSize(cursor.valueOf(word));
        } else if (word == "--block-style") {
            options.blockStyle = blockStyle(cursor.valueOf(word));
        } else if (word == "--precincts") {
            options.precincts = precinctSizes(cursor.valueOf(word));
        } else if (word == "--order") {
            options.progression = progressionOf(cursor.valueOf(word));
        } else if (word == "--sop") {
            options.sop = true;
        } else if (word == "--eph") {
            options.eph = true;
        } else if (word == "--guard-bits") {
            options.guardBits = wholeNumber(word, cursor.valueOf(word), 0, 7);
        } else if (word == "--quant-style") {
            options.quantStyle = wholeNumber(word, cursor.valueOf(word), 0, 2);
        } else if (word == "--roi") {
            options.roi = regionOfInterest(cursor.valueOf(word));
        } else {
            throw UsageError("unknown option " + word);
        }
    }
    if (files.size() < 2) throw UsageError("encode takes one or more input files and an output file");
    checkConsistency(options, lossless);
    // --lossy alone encodes at ratio kDefaultLossyRate. E.g. 3,000,000 uncompressed bytes get a
    // 300,000-byte target.
    if (options.lossy && options.target == SizeTarget::None) {
        options.target = SizeTarget::Rate;
        options.rate = kDefaultLossyRate;
    }
    options.output = files.back();
    files.pop_back();
    options.inputs = files;
    std::string extension = imagefiles::extensionOf(options.output);
    // A .jp2 output sets jp2File, .j2k, .j2c and .jpc leave it false, and any other extension is
    // refused.
    if (extension == "jp2") {
        options.jp2File = true;
    } else if (extension != "j2k" && extension != "j2c" && extension != "jpc") {
        throw BadOption(options.output + ": the output must end in .j2k, .j2c or .jpc (a codestream) or .jp2");
    }
    return options;
}

// Counts resolutions from the top. E.g. with levels 5 and sizes {256x256, 128x128}, resolution 5
// takes index 0, resolution 4 takes index 1, and resolutions 3 to 0 repeat 128x128.
const Pair& precinctOfResolution(const EncodeOptions& options, uint32_t levels, uint32_t resolution) {
    size_t fromTop = levels - resolution;
    return options.precincts[std::min(fromTop, options.precincts.size() - 1)];
}

// Never returns less than 1. E.g. 3,000,000 bytes at ratio 10 give 300,000, while 0 uncompressed
// bytes still give 1.
uint64_t targetSizeForRatio(uint64_t uncompressedBytes, double ratio) {
    double target = std::ceil(static_cast<double>(uncompressedBytes) / ratio);
    return target < 1 ? 1 : static_cast<uint64_t>(target);
}

// Quality 100 gives ratio 1, quality 80 gives 101 and quality 1 gives 496.
double ratioForQuality(uint32_t quality) {
    return 501.0 - 5.0 * quality;
}

}  // namespace jp2codec
