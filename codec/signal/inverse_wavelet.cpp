// The synthesis of a whole tile-component plane in place, for both filters:
// level by level from the coarsest, every row of the level synthesized along
// its samples, then the columns lifted down the level by the column sweep
// that the analysis shares.
#include <algorithm>

#include "signal/column_sweep.h"
#include "signal/inverse_wavelet_53.h"
#include "signal/inverse_wavelet_97.h"
#include "signal/wavelet_level.h"
#include "signal/wavelet_loops.h"

namespace corvane {
namespace {

// Rows are synthesized one at a time, so scratch for one full-width row serves every level. An
// empty plane or zero levels needs no scratch.
uint64_t synthesisScratchValues(uint32_t width, uint32_t height, uint32_t levels) {
    if (levels == 0 || width == 0 || height == 0) return 0;
    return rowScratchValues(width);
}

template <typename T>
void synthesizeLevel(const WaveletLoops<T>& loops, T* plane, const LevelView& view, T* scratch) {
    T* first = plane + view.origin;
    // A single-row level has no column lifting. The row is synthesized unscaled and, when it lies
    // at an odd (high-pass) position, finished by the lone-row step.
    if (view.rows == 1) {
        loops.transformRow(first, view.columnStep, view.columns, view.columnParity, kRowScaleNone, scratch);
        if (view.rowParity) loops.liftLoneRow(first, view.columnStep, view.columns);
        return;
    }
    for (uint32_t j = 0; j < view.rows; ++j) {
        // Rows alternate between low-pass and high-pass by their position on the grid. With
        // rowParity 1, row j = 0 is high-pass and j = 1 is low-pass.
        const RowScale scale = ((view.rowParity + j) & 1) ? kRowScaleHigh : kRowScaleLow;
        loops.transformRow(first + j * view.rowStep, view.columnStep, view.columns, view.columnParity, scale,
                           scratch);
    }
    ColumnSweep sweep;
    startColumnSweep(&sweep, loops, view.rows, view.rowParity);
    // All of the level's rows are already in the plane, so the sweep counts them all as arrived.
    // rowAt addresses them directly from first, and no side lines are given.
    sweep.arrived = view.rows;
    auto rowAt = [&](uint32_t position) { return first + (position - sweep.first) * view.rowStep; };
    auto noKeptLines = [](uint32_t) -> T* { return nullptr; };
    advanceColumnSweep(&sweep, loops, rowAt, noKeptLines, view.columnStep, view.columns);
}

template <typename T>
void synthesizePlane(const WaveletLoops<T>& loops, T* plane, uint32_t width, uint32_t height, uint32_t x0,
                     uint32_t y0, uint32_t levels, T* scratch) {
    if (levels == 0 || width == 0 || height == 0) return;
    // Counts down from the coarsest level, because each level's synthesis yields the low-pass
    // samples the next finer level starts from; with levels = 3 the shifts run 2, 1, 0. A level
    // for which levelView returns false is skipped.
    for (uint32_t shift = std::min(levels, kMaxSynthesisLevels); shift-- > 0;) {
        LevelView view;
        if (levelView(width, height, x0, y0, shift, &view)) synthesizeLevel(loops, plane, view, scratch);
    }
}

}  // namespace

uint64_t inverseWavelet53ScratchWords(uint32_t width, uint32_t height, uint32_t levels) {
    return synthesisScratchValues(width, height, levels);
}

void inverseWavelet53(int32_t* plane, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t levels,
                      int32_t* scratch) {
    synthesizePlane(synthesisLoops53(), plane, width, height, x0, y0, levels, scratch);
}

uint64_t inverseWavelet97ScratchFloats(uint32_t width, uint32_t height, uint32_t levels) {
    return synthesisScratchValues(width, height, levels);
}

void inverseWavelet97(float* plane, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t levels,
                      float* scratch) {
    synthesizePlane(synthesisLoops97(), plane, width, height, x0, y0, levels, scratch);
}

}  // namespace corvane
