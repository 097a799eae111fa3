// The slope table of a coded block: its pass records reduced to the convex
// hull of (length, distortion) points, each point holding the distortion it
// removes per byte.
#include <cstdint>

#include "entropy/rate_control.h"

namespace corvane {
namespace {

// Passes with slope 0 are not truncation points.
bool excluded(const float* distortions, uint32_t entry) {
    return distortions[entry] == 0.0f;
}

float slopeBetween(float distortion, float previousDistortion, uint32_t length, uint32_t previousLength) {
    // Lengths can fall at the start of a block (flush estimates), so the
    // difference is signed; a zero difference gives an infinite or NaN slope.
    float lengthDifference = static_cast<float>(static_cast<int64_t>(length) - static_cast<int64_t>(previousLength));
    return (distortion - previousDistortion) / lengthDifference;
}

// A pass whose later neighbour adds no bytes gives less for the same length.
void excludeRepeatedLengths(const uint32_t* lengths, float* distortions, uint32_t passes) {
    uint32_t later = lengths[0];
    for (uint32_t entry = 1; entry < passes; ++entry) {
        if (lengths[entry] == later) {
            distortions[entry] = 0.0f;
        } else {
            later = lengths[entry];
        }
    }
}

// One walk in coding order; a point whose successor is at least as steep is
// replaced by that successor. Returns false when it changed something.
bool walkHull(uint32_t* lengths, float* distortions, uint32_t passes) {
    bool havePoint = false;
    uint32_t point = 0;
    uint32_t pointLength = 0;
    float pointDistortion = 0.0f;
    float pointSlope = 0.0f;
    for (uint32_t entry = passes; entry-- > 0;) {
        if (excluded(distortions, entry)) continue;
        float slope = slopeBetween(distortions[entry], pointDistortion, lengths[entry], pointLength);
        if (havePoint && slope >= pointSlope) {
            lengths[point] = lengths[entry];
            distortions[point] = distortions[entry];
            distortions[entry] = 0.0f;
            return false;
        }
        havePoint = true;
        point = entry;
        pointLength = lengths[entry];
        pointDistortion = distortions[entry];
        pointSlope = slope;
    }
    return true;
}

void turnDistortionsIntoSlopes(const uint32_t* lengths, float* distortions, uint32_t passes) {
    uint32_t previousLength = 0;
    float previousDistortion = 0.0f;
    for (uint32_t entry = passes; entry-- > 0;) {
        if (excluded(distortions, entry)) continue;
        float distortion = distortions[entry];
        distortions[entry] = slopeBetween(distortion, previousDistortion, lengths[entry], previousLength);
        previousLength = lengths[entry];
        previousDistortion = distortion;
    }
}

// An excluded pass decodes exactly once the contribution reaches the length
// of any later pass; it is counted with the first truncation point that long.
void giveExcludedPassesTheirNeeds(uint32_t* lengths, const float* slopes, uint32_t passes) {
    uint32_t smallestLater = UINT32_MAX;
    for (uint32_t entry = 0; entry < passes; ++entry) {
        if (lengths[entry] < smallestLater) smallestLater = lengths[entry];
        if (!isTruncationPoint(slopes[entry])) lengths[entry] = smallestLater;
    }
}

}  // namespace

void computeSlopes(CodeBlock* block) {
    CodeBlockCoding* coding = &block->coding;
    uint32_t passes = coding->passes;
    if (passes == 0) return;
    uint32_t* lengths = coding->passLengths;
    float* distortions = coding->passSlopes;
    excludeRepeatedLengths(lengths, distortions, passes);
    while (!walkHull(lengths, distortions, passes)) {
    }
    turnDistortionsIntoSlopes(lengths, distortions, passes);
    giveExcludedPassesTheirNeeds(lengths, distortions, passes);
}

}  // namespace corvane
