#include "signal/inverse_wavelet_53.h"

#include <algorithm>

#include "signal/inverse_wavelet_53_loops.h"
#include "signal/wavelet_level.h"
#include "signal/wrapping_arithmetic.h"

namespace corvane {

const WaveletLoops53 kPortableLoops53 = kLoops53;

namespace {

// Lines of horizontally synthesized rows kept per level: a level starts by
// mirroring its rows 1 to 3 before row 0 and ends by mirroring the two rows
// before its last, so four lines must stay alive at once.
constexpr uint32_t kRingLines = 4;

uint64_t paddedWords(uint64_t count) {
    return (count + 15) & ~uint64_t{15};
}

// A row's lifting arrays: one low-pass and one high-pass value per sample pair
// of the row extended by two samples on each side.
uint64_t liftingWords(uint32_t width) {
    return paddedWords(uint64_t{width} / 2 + 4);
}

struct Scratch53 {
    int32_t* low;
    int32_t* high;
    int32_t* ring;         // kRingLines lines
    int32_t* lastOdd;      // per column: the last odd input
    int32_t* lastEven;     // and the last even output
    int32_t* discard[2];   // where the outputs of rows outside the plane go; a
                           // level's columns spaced out at its step fit in a line
    uint64_t line;         // words per line
};

Scratch53 placeScratch(int32_t* scratch, uint32_t width) {
    Scratch53 place;
    place.line = paddedWords(width);
    const uint64_t lifting = liftingWords(width);
    place.low = scratch;
    place.high = place.low + lifting;
    place.ring = place.high + lifting;
    place.lastOdd = place.ring + kRingLines * place.line;
    place.lastEven = place.lastOdd + place.line;
    place.discard[0] = place.lastEven + place.line;
    place.discard[1] = place.discard[0] + place.line;
    return place;
}

// One-dimensional synthesis of a row of `count` samples `step` apart into
// `out`, contiguous. The row is extended symmetrically by two samples on each
// side and split into low-pass and high-pass arrays; mirrored extension
// survives each lifting step exactly, so the ends need no cases of their own.
void synthesizeRow(const WaveletLoops53& loops, const int32_t* row, uint64_t step, uint32_t count,
                   uint32_t parity, int32_t* low, int32_t* high, int32_t* out) {
    if (count == 1) {
        out[0] = parity ? floorShift(row[0], 1) : row[0];
        return;
    }
    // Pair k holds the samples at positions 2k - 2 and 2k - 1 relative to the
    // first even position at or before the row's first sample.
    const uint32_t last = parity + count - 1;
    const uint32_t pairs = (last + 5) >> 1;
    const uint32_t directFirst = 1 + parity;
    const uint32_t directEnd = std::max(directFirst, std::min(pairs, (count + parity) / 2 + 1));
    const int64_t offset = -2 - static_cast<int64_t>(parity);
    auto mirrored = [&](uint32_t k) {
        low[k] = row[mirroredIndex(offset + 2 * k, count) * step];
        high[k] = row[mirroredIndex(offset + 2 * k + 1, count) * step];
    };
    for (uint32_t k = 0; k < directFirst; ++k) mirrored(k);
    const uint64_t first = 2 * uint64_t{directFirst} + offset;
    loops.gatherPairs(row + first * step, step, directEnd - directFirst, low + directFirst, high + directFirst, out);
    for (uint32_t k = directEnd; k < pairs; ++k) mirrored(k);
    loops.liftPairs(low, high, pairs);
    loops.interleave(low, high, count, parity, out);
}

// The sweep of one level down its rows, as far as it has gone: a strip-wise
// schedule can advance each level's sweep a few pairs at a time, as long as
// every level keeps its own scratch.
struct LevelSweep {
    const WaveletLoops53* loops;
    LevelView view;
    int32_t* first;       // the level's first sample in the plane
    int64_t position;     // of the next even row to feed, relative to the first
                          // even position at or before the first row
    int64_t lastPosition; // of the last even row to feed
    uint32_t synthesized; // rows read into the ring so far
};

LevelSweep startSweep(const WaveletLoops53& loops, int32_t* plane, const LevelView& view,
                      const Scratch53& scratch) {
    std::fill(scratch.lastOdd, scratch.lastOdd + view.columns, 0);
    std::fill(scratch.lastEven, scratch.lastEven + view.columns, 0);
    const int64_t last = int64_t{view.rowParity} + view.rows - 1;
    return LevelSweep{&loops, view, plane + view.origin, -2, last + (last & 1), 0};
}

const int32_t* lineOf(LevelSweep* sweep, int64_t position, const Scratch53& scratch) {
    const LevelView& view = sweep->view;
    const int64_t u = position - view.rowParity;
    const uint32_t row = u >= 0 && u < view.rows ? static_cast<uint32_t>(u) : mirroredIndex(u, view.rows);
    while (sweep->synthesized <= row) {
        synthesizeRow(*sweep->loops, sweep->first + sweep->synthesized * view.rowStep, view.columnStep,
                      view.columns, view.columnParity, scratch.low, scratch.high,
                      scratch.ring + (sweep->synthesized % kRingLines) * scratch.line);
        ++sweep->synthesized;
    }
    return scratch.ring + (row % kRingLines) * scratch.line;
}

int32_t* outputRow(const LevelSweep& sweep, int64_t position, int32_t* discard) {
    const int64_t u = position - sweep.view.rowParity;
    return u >= 0 && u < sweep.view.rows ? sweep.first + static_cast<uint64_t>(u) * sweep.view.rowStep : discard;
}

// Feeds the next pair of rows; false once the level is finished. Rows before
// the first or past the last are mirrored rows, and outputs for them are
// dropped; the other outputs land on rows already read.
bool sweepPair(LevelSweep* sweep, const Scratch53& scratch) {
    if (sweep->position > sweep->lastPosition) return false;
    const int64_t position = sweep->position;
    const int32_t* even = lineOf(sweep, position, scratch);
    const int32_t* odd = lineOf(sweep, position + 1, scratch);
    int32_t* evenOut = outputRow(*sweep, position, scratch.discard[0]);
    int32_t* oddOut = outputRow(*sweep, position - 1, scratch.discard[1]);
    sweep->loops->streamColumns(even, odd, scratch.lastOdd, scratch.lastEven, evenOut, oddOut,
                                sweep->view.columnStep, sweep->view.columns);
    sweep->position += 2;
    return true;
}

void synthesizeSingleRow(const WaveletLoops53& loops, int32_t* plane, const LevelView& view,
                         const Scratch53& scratch) {
    int32_t* first = plane + view.origin;
    int32_t* line = scratch.ring;
    synthesizeRow(loops, first, view.columnStep, view.columns, view.columnParity, scratch.low, scratch.high, line);
    for (uint32_t c = 0; c < view.columns; ++c) {
        first[c * view.columnStep] = view.rowParity ? floorShift(line[c], 1) : line[c];
    }
}

}  // namespace

uint64_t inverseWavelet53ScratchWords(uint32_t width, uint32_t height, uint32_t levels) {
    if (levels == 0 || width == 0 || height == 0) return 0;
    return 2 * liftingWords(width) + (kRingLines + 4) * paddedWords(width);
}

void inverseWavelet53(int32_t* plane, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t levels,
                      int32_t* scratch) {
    if (levels == 0 || width == 0 || height == 0) return;
#if defined(__x86_64__)
    const WaveletLoops53& loops = __builtin_cpu_supports("avx2") ? kAvx2Loops53 : kPortableLoops53;
#else
    const WaveletLoops53& loops = kPortableLoops53;
#endif
    const Scratch53 place = placeScratch(scratch, width);
    for (uint32_t shift = std::min(levels, kMaxSynthesisLevels); shift-- > 0;) {
        LevelView view;
        if (!levelView(width, height, x0, y0, shift, &view)) continue;
        if (view.rows == 1) {
            synthesizeSingleRow(loops, plane, view, place);
            continue;
        }
        LevelSweep sweep = startSweep(loops, plane, view, place);
        while (sweepPair(&sweep, place)) {
        }
    }
}

}  // namespace corvane
