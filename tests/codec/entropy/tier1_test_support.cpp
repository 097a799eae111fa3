/*
 * Builds code blocks and runs tier-1 coding for tests. Blocks can start zeroed, filled with random
 * values, or filled with image-like values, and all use a bordered column-major word layout.
 * encodeBlock runs the encoder and keeps its output bytes plus per-pass records. decodeTruncated
 * decodes any prefix of those passes. expectedDecoding computes the same result from a plain model
 * of the pass order, and its output uses the same bordered layout as the decoder's, so the two can
 * be compared word for word. Encode and decode share one set of context tables, which is built
 * once.
 */
#include "tier1_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane {

// The tables are built on first use inside a function-local static, which C++11 initialises only
// once even when threads race. Every later call returns the same instance.
const Tier1ContextTables& tier1Tables() {
    static const Tier1ContextTables tables = [] {
        Tier1ContextTables built;
        buildTier1ContextTables(&built);
        return built;
    }();
    return tables;
}

CoefficientBlock makeBlock(uint32_t width, uint32_t height) {
    // Every word starts at zero, including the border words that sampleAt never touches.
    return CoefficientBlock{width, height, std::vector<uint32_t>(codeBlockWords(width, height), 0)};
}

uint32_t& sampleAt(CoefficientBlock& block, uint32_t x, uint32_t y) {
    // Samples are stored column by column with a one-word border on each side. The column stride
    // is therefore height + 2. For example, with height 4, sample (0,0) is at index 1*6+1 = 7 and
    // sample (1,2) is at index 2*6+3 = 15.
    return block.words[(x + 1) * (block.height + 2) + y + 1];
}

uint32_t sampleAt(const CoefficientBlock& block, uint32_t x, uint32_t y) {
    return block.words[(x + 1) * (block.height + 2) + y + 1];
}

uint32_t signMagnitude(int32_t value) {
    // The magnitude sits in the low bits and the sign is a separate flag. So -5 becomes kSignBit |
    // 5, and 0 never carries the sign bit.
    return value < 0 ? kSignBit | static_cast<uint32_t>(-value) : static_cast<uint32_t>(value);
}

uint32_t significantPlanes(const CoefficientBlock& block) {
    uint32_t all = 0;
    // ORing all the magnitudes together leaves the highest set bit of the largest one. The border
    // words are zero, so they add nothing.
    for (uint32_t word : block.words) all |= word & kMagnitudeMask;
    uint32_t planes = 0;
    while (all >> planes) ++planes;
    return planes;
}

CoefficientBlock randomBlock(uint32_t width, uint32_t height, uint32_t planes, std::mt19937& random) {
    CoefficientBlock block = makeBlock(width, height);
    // Full-range values fill every one of the requested planes.
    std::uniform_int_distribution<uint32_t> magnitude(0, (1u << planes) - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    for (uint32_t x = 0; x < width; ++x) {
        for (uint32_t y = 0; y < height; ++y) {
            const int k = kind(random);
            // The sign is drawn for every sample, but it is also stored on zero values.
            const uint32_t sign = (random() & 1u) ? kSignBit : 0;
            // Zeros, small values and full-range values, so that runs, sparse
            // significance and dense refinement all occur.
            const uint32_t value = k < 3 ? 0 : k < 6 ? magnitude(random) >> (planes / 2) : magnitude(random);
            sampleAt(block, x, y) = value | sign;
        }
    }
    return block;
}

CoefficientBlock imageLikeBlock(uint32_t width, uint32_t height, std::mt19937& random) {
    CoefficientBlock block = makeBlock(width, height);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::exponential_distribution<double> spike(0.05);
    // Samples near the line x + 0.3y = edge get a strong alternating step, like a sharp image
    // edge. This puts large values next to a smooth background.
    const double edge = width * 0.6;
    for (uint32_t x = 0; x < width; ++x) {
        for (uint32_t y = 0; y < height; ++y) {
            double value = 3.0 * std::sin(x * 0.2) * std::cos(y * 0.15) + noise(random) * 1.5;
            if (std::fabs(x + 0.3 * y - edge) < 1.5) value += 60.0 * (y % 2 ? 1 : -1);
            // About one sample in 97 gets an exponential spike with mean 20, which makes isolated
            // large coefficients.
            if ((random() % 97) == 0) value += spike(random);
            sampleAt(block, x, y) = signMagnitude(static_cast<int32_t>(std::lround(value)));
        }
    }
    return block;
}

EncodedBlock encodeBlock(const CoefficientBlock& block, const CodeBlockStyle& style, int zeroCodingTable,
                         float distortionWeight, uint32_t roiPlanes) {
    EncodedBlock encoded;
    // The ROI planes can raise the plane count above what the data needs, so the top planes may
    // hold nothing but zeros.
    encoded.planes = std::max(significantPlanes(block), roiPlanes);
    // The first plane codes only a cleanup pass, and every later plane codes three passes. Four
    // planes therefore give 3*4 - 2 = 10 passes.
    encoded.passes = encoded.planes ? 3 * encoded.planes - 2 : 0;
    std::vector<uint8_t> scratchMemory(codeBlockScratchBytes(block.width, block.height));
    CodeBlockScratch scratch;
    placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size());
    encoded.bytes.resize(codeBlockCodedBytesBound(block.width, block.height, encoded.planes));
    // The 0xDEAD and -1 sentinels make any record the encoder leaves unwritten show up in
    // comparisons.
    encoded.lengths.assign(3 * encoded.planes + 1, 0xDEADu);
    encoded.distortions.assign(3 * encoded.planes + 1, -1.0f);
    encoded.segmentLengths.assign(encoded.passes, 0xDEADu);
    CodeBlockPassRecords records{encoded.lengths.data(), encoded.distortions.data(),
                                 static_cast<uint32_t>(encoded.lengths.size()), encoded.segmentLengths.data(),
                                 static_cast<uint32_t>(encoded.segmentLengths.size())};
    const CodeBlockEncoding request{block.words.data(),
                                    block.width,
                                    block.height,
                                    encoded.planes,
                                    encoded.passes,
                                    tier1Tables().zeroCoding[zeroCodingTable],
                                    tier1Tables().sign,
                                    distortionWeight,
                                    style};
    uint32_t written = 0;
    // EXPECT_EQ only records a test failure on a non-zero status and does not stop the test. The
    // rest of the function still runs.
    EXPECT_EQ(0, encodeCodeBlock(&request, &scratch, encoded.bytes.data(), static_cast<uint32_t>(encoded.bytes.size()),
                                 &records, &written));
    encoded.bytes.resize(written);
    // Per-pass segment lengths only apply when each pass is terminated. Clearing them otherwise
    // keeps stale sentinels out of later comparisons.
    if (!style.terminateEachPass) encoded.segmentLengths.clear();
    return encoded;
}

int32_t decodeWithScratch(CodeBlockDecoding request, std::vector<uint32_t>* output) {
    std::vector<uint8_t> scratchMemory(codeBlockScratchBytes(request.width, request.height));
    CodeBlockScratch scratch;
    placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size());
    // The output covers the whole bordered block and starts zeroed. The decoder writes through
    // output->data(), so the vector must not be resized before the call returns.
    output->assign(codeBlockWords(request.width, request.height), 0);
    return decodeCodeBlock(&request, &scratch, output->data(), output->size());
}

int32_t decodeTruncated(const EncodedBlock& encoded, uint32_t width, uint32_t height, uint32_t passes,
                        const DecodeSetup& setup, std::vector<uint32_t>* output) {
    std::vector<uint32_t> segments;
    uint32_t length = 0;
    if (setup.style.terminateEachPass) {
        // Passes must not exceed the number of stored segments, because the copy reads that many
        // entries directly.
        segments.assign(encoded.segmentLengths.begin(), encoded.segmentLengths.begin() + passes);
        for (uint32_t segment : segments) length += segment;
    } else if (passes > 0) {
        // The records are read from the end backwards. With 4 planes, passes = 1 reads record 9
        // and passes = 10 reads record 0.
        const uint32_t record = 3 * encoded.planes - 3 - (passes - 1);
        // The length is clamped to the bytes actually written, so the copy below stays inside the
        // buffer.
        length = std::min<uint32_t>(encoded.lengths[record], static_cast<uint32_t>(encoded.bytes.size()));
        segments.push_back(length);
    }
    // The request points into data and segments. Both are locals, so they stay alive until
    // decodeWithScratch returns.
    const std::vector<uint8_t> data(encoded.bytes.begin(), encoded.bytes.begin() + length);
    CodeBlockDecoding request{};
    request.width = width;
    request.height = height;
    // An ROI shift lowers the number of planes the decoder treats as magnitude.
    request.magnitudePlanes = static_cast<int32_t>(encoded.planes) - setup.roiShift;
    request.passes = passes;
    request.zeroCodingTable = tier1Tables().zeroCoding[setup.zeroCodingTable];
    request.signTable = tier1Tables().sign;
    request.data = data.data();
    request.dataLength = length;
    request.segmentLengths = segments.data();
    request.segmentCount = static_cast<uint32_t>(segments.size());
    request.style = setup.style;
    request.reconstruction = setup.reconstruction;
    request.roiShift = setup.roiShift;
    return decodeWithScratch(request, output);
}

namespace {

// Significance state of the model, on a plain grid.
struct ModelGrid {
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> significant;

    bool at(int64_t x, int64_t y) const {
        // Positions off the grid count as insignificant. The int64_t arguments let -1 and width
        // reach this check without wrapping.
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return significant[y * width + x] != 0;
    }
};

// Whether a significance propagation pass codes the sample: some neighbour is
// significant, where in vertically causal mode the last row of a stripe does
// not see the stripe below.
bool hasSignificantNeighbour(const ModelGrid& grid, uint32_t x, uint32_t y, bool verticallyCausal) {
    // Rows are grouped in stripes of four, so y % 4 == 3 is the last row of a stripe.
    const bool seesBelow = !(verticallyCausal && y % 4 == 3);
    for (int dy = -1; dy <= 1; ++dy) {
        if (dy == 1 && !seesBelow) continue;
        for (int dx = -1; dx <= 1; ++dx) {
            if ((dx || dy) && grid.at(int64_t{x} + dx, int64_t{y} + dy)) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<uint32_t> expectedDecoding(const CoefficientBlock& block, uint32_t planes, uint32_t passes,
                                       bool verticallyCausal, uint8_t reconstruction, uint8_t roiShift) {
    const uint32_t w = block.width, h = block.height;
    ModelGrid grid{w, h, std::vector<uint8_t>(w * h, 0)};
    std::vector<uint32_t> known(w * h, 0);
    std::vector<uint32_t> lowestKnownPlane(w * h, 0);
    auto magnitude = [&](uint32_t x, uint32_t y) { return sampleAt(block, x, y) & kMagnitudeMask; };
    uint32_t pass = 0;
    // The loop walks planes from most to least significant. It stops as soon as the requested
    // number of passes has been modelled, even in the middle of a plane.
    for (int32_t p = static_cast<int32_t>(planes) - 1; p >= 0 && pass < passes; --p) {
        const uint32_t plane = static_cast<uint32_t>(p);
        // This snapshot makes refinement touch only samples that were significant before this
        // plane. Samples that became significant in this plane's propagation pass are not refined.
        const std::vector<uint8_t> significantBefore = grid.significant;
        // Kinds 0, 1 and 2 are propagation, refinement and cleanup. The very first pass starts at
        // cleanup, which matches the 3*planes - 2 count.
        for (uint32_t kind = pass == 0 ? 2 : 0; kind < 3 && pass < passes; ++kind, ++pass) {
            for (uint32_t stripe = 0; stripe * 4 < h; ++stripe) {
                for (uint32_t x = 0; x < w; ++x) {
                    // The scan runs stripe by stripe, column by column, and top to bottom within
                    // each column. A sample that becomes significant earlier in the same pass can
                    // therefore let a later neighbour be coded in that pass.
                    for (uint32_t y = stripe * 4; y < std::min(h, stripe * 4 + 4); ++y) {
                        const uint32_t i = y * w + x;
                        const uint32_t bit = (magnitude(x, y) >> plane) & 1u;
                        if (kind == 1) {
                            if (significantBefore[i]) {
                                known[i] |= bit << plane;
                                lowestKnownPlane[i] = plane;
                            }
                        } else if (!grid.significant[i] && bit &&
                                   (kind == 2 || hasSignificantNeighbour(grid, x, y, verticallyCausal))) {
                            // Cleanup finds every sample left; propagation only those beside significant ones.
                            grid.significant[i] = 1;
                            // The known bits start at the top plane where the sample became
                            // significant. Refinement then adds each lower bit.
                            known[i] = 1u << plane;
                            lowestKnownPlane[i] = plane;
                        }
                    }
                }
            }
        }
    }
    // Every significant sample sits inside the interval its known bits leave open:
    // at the mid-point (irreversible) or three eighths in (reversible).
    std::vector<uint32_t> expected(codeBlockWords(w, h), 0);
    for (uint32_t x = 0; x < w; ++x) {
        for (uint32_t y = 0; y < h; ++y) {
            uint32_t value = known[y * w + x];
            const uint32_t interval = 1u << lowestKnownPlane[y * w + x];
            if (reconstruction == kReconstructIrreversible) {
                // Doubling gains one bit of precision, so the mid-point can be expressed as an
                // integer. With known = 4 and lowest plane 2, the value becomes 8 + 4 = 12, which
                // is 6 in half steps.
                value <<= 1;
                if (value) value += interval;
                // Values below the ROI threshold are left unshifted, scaled up by the doubling.
                if (roiShift && value >= (2u << roiShift)) value >>= roiShift;
            } else {
                // The integer division rounds down. With an interval of 8, known 8 becomes 11,
                // while an interval of 1 adds nothing.
                if (value) value += (interval * 3) / 8;
                if (roiShift && value >= (1u << roiShift)) value >>= roiShift;
            }
            // Only non-zero values take the sign, so a zero never comes out as negative zero.
            if (value) value |= sampleAt(block, x, y) & kSignBit;
            expected[(x + 1) * (h + 2) + y + 1] = value;
        }
    }
    return expected;
}

std::string describeStyle(const CodeBlockStyle& style) {
    std::string text;
    if (style.bypass) text += "bypass ";
    if (style.reset) text += "reset ";
    if (style.terminateEachPass) text += "terminate-each-pass ";
    if (style.verticallyCausal) text += "causal ";
    if (style.predictableTermination) text += "predictable ";
    if (style.segmentationSymbols) text += "segmentation ";
    // Each flag that is set adds its name followed by a space. When no flags are set the result is
    // "plain".
    return text.empty() ? "plain" : text;
}

}  // namespace corvane
