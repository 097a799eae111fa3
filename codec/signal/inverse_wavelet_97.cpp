#include "signal/inverse_wavelet_97.h"

#include <algorithm>

#include "signal/inverse_wavelet_97_loops.h"
#include "signal/wavelet_level.h"

namespace corvane {

const WaveletLoops97 kPortableLoops97 = kLoops97;

namespace {

// Lines of horizontally synthesized rows kept per level. A level starts by
// mirroring its rows 1 to 5 before row 0 and ends by mirroring the last five
// rows, so six lines must stay alive at once; the ring is the next power of two.
constexpr uint32_t kRingLines = 8;

// Lines are padded to whole 64-byte blocks so that each starts aligned to the
// scratch's own alignment and vector loops need no peeling between them.
uint64_t paddedFloats(uint64_t count) {
    return (count + 15) & ~uint64_t{15};
}

// A row's lifting arrays: one low-pass and one high-pass value per sample pair
// of the row extended by four samples on each side.
uint64_t liftingFloats(uint32_t width) {
    return paddedFloats(uint64_t{width} / 2 + 6);
}

struct Scratch97 {
    float* low;
    float* high;
    float* ring;        // kRingLines lines
    float* state[4];    // per column: last even output, last even after the
                        // first update, last odd after its update, last scaled odd
    float* discard[2];  // where the outputs of rows outside the plane go; a
                        // level's columns spaced out at its step fit in a line
    uint64_t line;      // floats per line
};

Scratch97 placeScratch(float* scratch, uint32_t width) {
    Scratch97 place;
    place.line = paddedFloats(width);
    const uint64_t lifting = liftingFloats(width);
    place.low = scratch;
    place.high = place.low + lifting;
    place.ring = place.high + lifting;
    float* next = place.ring + kRingLines * place.line;
    for (float*& state : place.state) {
        state = next;
        next += place.line;
    }
    for (float*& discard : place.discard) {
        discard = next;
        next += place.line;
    }
    return place;
}

// One-dimensional synthesis of a row of `count` samples `step` apart into
// `out`, contiguous. The row is extended symmetrically by four samples on each
// side, split into scaled low-pass and high-pass arrays, and lifted step by
// step over those arrays while they sit in the first-level cache; mirrored
// extension survives each step exactly, so the ends need no cases of their own.
void synthesizeRow(const WaveletLoops97& loops, const float* row, uint64_t step, uint32_t count, uint32_t parity,
                   float* low, float* high, float* out) {
    if (count == 1) {
        out[0] = parity ? row[0] * 0.5f : row[0];
        return;
    }
    // Pair k holds the samples at positions 2k - 4 and 2k - 3 relative to the
    // first even position at or before the row's first sample.
    const uint32_t last = parity + count - 1;
    const uint32_t pairs = (last + 9) >> 1;
    const uint32_t directFirst = 2 + parity;
    const uint32_t directEnd = std::max(directFirst, std::min(pairs, (count + parity) / 2 + 2));
    const int64_t offset = -4 - static_cast<int64_t>(parity);
    auto mirrored = [&](uint32_t k) {
        low[k] = kScale97 * row[mirroredIndex(offset + 2 * k, count) * step];
        high[k] = kInverseScale97 * row[mirroredIndex(offset + 2 * k + 1, count) * step];
    };
    for (uint32_t k = 0; k < directFirst; ++k) mirrored(k);
    const uint64_t first = 2 * uint64_t{directFirst} + offset;
    loops.gatherPairs(row + first * step, step, directEnd - directFirst, low + directFirst, high + directFirst, out);
    for (uint32_t k = directEnd; k < pairs; ++k) mirrored(k);
    loops.liftPairs(low, high, pairs);
    loops.interleave(low, high, count, parity, out);
}

void synthesizeSingleRow(const WaveletLoops97& loops, float* first, const LevelView& view,
                         const Scratch97& scratch) {
    float* line = scratch.ring;
    synthesizeRow(loops, first, view.columnStep, view.columns, view.columnParity, scratch.low, scratch.high, line);
    const float factor = view.rowParity ? 0.5f : 1.0f;
    for (uint32_t c = 0; c < view.columns; ++c) first[c * view.columnStep] = line[c] * factor;
}

// One level, in one sweep down its rows. Rows are synthesized horizontally on
// demand into the ring, and the column kernel is fed pairs of them from four
// positions before the first even row to past the last row, mirrored rows
// standing in beyond both ends. Its outputs trail its inputs, so they land on
// rows already read; those before the first row or past the last are dropped.
void synthesizeLevel(const WaveletLoops97& loops, float* plane, const LevelView& view, const Scratch97& scratch) {
    float* first = plane + view.origin;
    if (view.rows == 1) {
        synthesizeSingleRow(loops, first, view, scratch);
        return;
    }
    for (float* state : scratch.state) std::fill(state, state + view.columns, 0.0f);
    uint32_t synthesized = 0;
    auto lineOf = [&](int64_t position) -> const float* {
        const int64_t u = position - view.rowParity;
        const uint32_t row = u >= 0 && u < view.rows ? static_cast<uint32_t>(u) : mirroredIndex(u, view.rows);
        while (synthesized <= row) {
            synthesizeRow(loops, first + synthesized * view.rowStep, view.columnStep, view.columns, view.columnParity,
                          scratch.low, scratch.high, scratch.ring + (synthesized % kRingLines) * scratch.line);
            ++synthesized;
        }
        return scratch.ring + (row % kRingLines) * scratch.line;
    };
    auto outputRow = [&](int64_t position, float* discard) -> float* {
        const int64_t u = position - view.rowParity;
        return u >= 0 && u < view.rows ? first + static_cast<uint64_t>(u) * view.rowStep : discard;
    };
    const int64_t last = int64_t{view.rowParity} + view.rows - 1;
    const int64_t lastPair = last + 2 + (last & 1);
    for (int64_t position = -4; position <= lastPair; position += 2) {
        const float* even = lineOf(position);
        const float* odd = lineOf(position + 1);
        float* evenOut = outputRow(position - 2, scratch.discard[0]);
        float* oddOut = outputRow(position - 3, scratch.discard[1]);
        loops.streamColumns(even, odd, scratch.state, evenOut, oddOut, view.columnStep, view.columns);
    }
}

}  // namespace

uint64_t inverseWavelet97ScratchFloats(uint32_t width, uint32_t height, uint32_t levels) {
    if (levels == 0 || width == 0 || height == 0) return 0;
    return 2 * liftingFloats(width) + (kRingLines + 4 + 2) * paddedFloats(width);
}

void inverseWavelet97(float* plane, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t levels,
                      float* scratch) {
    if (levels == 0 || width == 0 || height == 0) return;
#if defined(__x86_64__)
    const WaveletLoops97& loops = __builtin_cpu_supports("avx2") ? kAvx2Loops97 : kPortableLoops97;
#else
    const WaveletLoops97& loops = kPortableLoops97;
#endif
    const Scratch97 place = placeScratch(scratch, width);
    for (uint32_t shift = std::min(levels, kMaxSynthesisLevels); shift-- > 0;) {
        LevelView view;
        if (levelView(width, height, x0, y0, shift, &view)) synthesizeLevel(loops, plane, view, place);
    }
}

}  // namespace corvane
