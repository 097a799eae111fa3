#include "entropy/code_block_layout.h"
#include "signal/float_row_conversion.h"
#include "signal/quantization.h"

namespace corvane {
namespace {

// Visits the block's samples row by row: the block is small enough to stay in
// cache whatever the order, while the plane's rows are long, so walking them in
// order keeps the stores together.
template <typename Store>
void forEachSample(const uint32_t* block, uint32_t w, uint32_t h, Store store) {
    const uint64_t column = uint64_t{h} + 2;
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* words = block + column + 1 + y;
        for (uint32_t x = 0; x < w; ++x) store(x, y, words[x * column]);
    }
}

float scaledMagnitude(uint32_t word, float stepScale) {
    const float value = static_cast<float>(word & kMagnitudeMask) * stepScale * 0.5f;
    return (word & kSignBit) ? -value : value;
}

}  // namespace

void dequantizeBlockReversible(const uint32_t* block, uint32_t w, uint32_t h, int32_t* plane, uint64_t columnStep,
                               uint64_t rowStep) {
    forEachSample(block, w, h, [&](uint32_t x, uint32_t y, uint32_t word) {
        const int32_t magnitude = static_cast<int32_t>(word & kMagnitudeMask);
        plane[x * columnStep + y * rowStep] = (word & kSignBit) ? -magnitude : magnitude;
    });
}

void dequantizeBlockIrreversible(const uint32_t* block, uint32_t w, uint32_t h, float stepScale, float* plane,
                                 uint64_t columnStep, uint64_t rowStep) {
    forEachSample(block, w, h, [&](uint32_t x, uint32_t y, uint32_t word) {
        plane[x * columnStep + y * rowStep] = scaledMagnitude(word, stepScale);
    });
}

void dequantizeBlockTruncated(const uint32_t* block, uint32_t w, uint32_t h, float stepScale, int32_t* plane,
                              uint64_t columnStep, uint64_t rowStep) {
    forEachSample(block, w, h, [&](uint32_t x, uint32_t y, uint32_t word) {
        plane[x * columnStep + y * rowStep] = truncateToInt32(scaledMagnitude(word, stepScale));
    });
}

}  // namespace corvane
