// The analysis fed row by row. Each level lifts its columns as far as the rows
// in the window allow (the column sweep the synthesis shares), transforms each
// row along its samples as soon as its columns are finished, and hands its
// low-pass rows to the next coarser level, which is the same row of the window
// seen at twice the spacing. A row is finished once its last level is done
// with it; strips of finished rows go to the sink in order. The window holds
// two strips (5/3) or four (9/7): the longest a row of a strip waits for rows
// below it is two strips less two rows (5/3) or four strips less four rows
// (9/7), so a strip always leaves before its slots are needed again.
#include "signal/forward_wavelet.h"

#include <cstddef>

#include "signal/forward_wavelet_loops.h"

namespace corvane {

const WaveletLoops<int32_t> kPortableAnalysis53 = kAnalysis53;
const WaveletLoops<float> kPortableAnalysis97 = kAnalysis97;

const WaveletLoops<int32_t>& analysisLoops53() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return kAvx2Analysis53;
#endif
    return kPortableAnalysis53;
}

const WaveletLoops<float>& analysisLoops97() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return kAvx2Analysis97;
#endif
    return kPortableAnalysis97;
}

namespace {

// A level whose samples are 2^32 apart holds at most the sample at the grid
// origin, which is low-pass in both directions and left as it is.
constexpr uint32_t kMaxAnalysisLevels = 32;

uint64_t alignedBytes(uint64_t bytes) {
    return (bytes + 63) & ~uint64_t{63};
}

// Lines padded to whole 64-byte blocks, so that each starts aligned.
uint64_t paddedValues(uint64_t count) {
    return (count + 15) & ~uint64_t{15};
}

// Where the samples of level `shift` lie; false when it has none.
bool levelGeometry(const ForwardWaveletShape* shape, uint32_t shift, ForwardWaveletLevel* level) {
    const uint64_t spacing = uint64_t{1} << shift;
    const uint64_t mask = spacing - 1;
    const uint64_t width = shape->x1 - shape->x0, height = shape->y1 - shape->y0;
    const uint64_t firstColumn = (spacing - (shape->x0 & mask)) & mask;
    const uint64_t firstRow = (spacing - (shape->y0 & mask)) & mask;
    const uint64_t columns = (mask - firstColumn + width) >> shift;
    const uint64_t rows = (mask - firstRow + height) >> shift;
    if (columns == 0 || rows == 0) return false;
    *level = ForwardWaveletLevel{};
    level->firstColumn = firstColumn;
    level->step = spacing;
    level->firstRow = static_cast<uint32_t>(firstRow);
    level->rows = static_cast<uint32_t>(rows);
    level->columns = static_cast<uint32_t>(columns);
    level->columnParity = static_cast<uint32_t>(((shape->x0 + firstColumn) >> shift) & 1);
    level->sweep.first = static_cast<uint32_t>(((shape->y0 + firstRow) >> shift) & 1);
    return true;
}

struct Layout {
    uint32_t width, height;
    uint32_t levels;
    uint64_t strip;
    uint64_t windowBase;
    uint32_t windowRows;
    uint64_t rowPitch;
    uint64_t windowOffset, scratchOffset, keptOffset;
    uint64_t bytes;
};

Layout layoutOf(const ForwardWaveletShape* shape) {
    Layout layout{};
    if (shape->x1 <= shape->x0 || shape->y1 <= shape->y0) return layout;
    layout.width = shape->x1 - shape->x0;
    layout.height = shape->y1 - shape->y0;
    const uint32_t asked = shape->levels < kMaxAnalysisLevels ? shape->levels : kMaxAnalysisLevels;
    ForwardWaveletLevel level;
    while (layout.levels < asked && levelGeometry(shape, layout.levels, &level)) ++layout.levels;
    const size_t valueBytes = shape->reversible ? sizeof(int32_t) : sizeof(float);
    layout.strip = uint64_t{1} << asked;
    layout.rowPitch = paddedValues(layout.width);
    const uint64_t stripsHeld = asked == 0 ? 1 : shape->reversible ? 2 : 4;
    const uint64_t alignedStart = shape->y0 - shape->y0 % layout.strip;
    if (shape->y1 - alignedStart <= stripsHeld * layout.strip) {
        layout.windowBase = shape->y0;
        layout.windowRows = layout.height;
    } else {
        layout.windowBase = alignedStart;
        layout.windowRows = static_cast<uint32_t>(stripsHeld * layout.strip);
    }
    if (asked == 0) layout.windowRows = 1;
    layout.windowOffset = alignedBytes(uint64_t{layout.levels} * sizeof(ForwardWaveletLevel));
    layout.scratchOffset = layout.windowOffset + alignedBytes(uint64_t{layout.windowRows} * layout.rowPitch * valueBytes);
    layout.keptOffset = layout.scratchOffset;
    if (layout.levels > 0) layout.keptOffset += alignedBytes(rowScratchValues(layout.width) * valueBytes);
    layout.bytes = layout.keptOffset;
    for (uint32_t s = 0; s < layout.levels; ++s) {
        levelGeometry(shape, s, &level);
        layout.bytes += alignedBytes(2 * paddedValues(level.columns) * valueBytes);
    }
    return layout;
}

template <typename T>
T* windowRow(const ForwardWavelet* wavelet, uint64_t row) {
    const uint64_t slot = (row - wavelet->windowBase) % wavelet->windowRows;
    return static_cast<T*>(wavelet->window) + slot * wavelet->rowPitch;
}

// Runs level `shift` as far as its rows allow, and the coarser levels after it
// as far as the rows it finishes allow them.
template <typename T>
void advanceLevel(ForwardWavelet* wavelet, const WaveletLoops<T>& loops, uint32_t shift) {
    ForwardWaveletLevel* level = &wavelet->level[shift];
    ColumnSweep* sweep = &level->sweep;
    const uint64_t firstRow = uint64_t{wavelet->shape.y0} + level->firstRow;
    auto rowAt = [&](uint32_t position) {
        return windowRow<T>(wavelet, firstRow + (position - sweep->first) * level->step) + level->firstColumn;
    };
    const uint64_t keptPitch = paddedValues(level->columns);
    auto keptAt = [&](uint32_t position) { return static_cast<T*>(level->keptLines) + ((position >> 1) & 1) * keptPitch; };
    uint32_t finished = sweep->arrived;
    if (level->rows > 1) {
        advanceColumnSweep(sweep, loops, rowAt, keptAt, level->step, level->columns);
        finished = finishedColumnRows(sweep, loops);
    }
    bool fedCoarser = false;
    for (; level->transformed < finished; ++level->transformed) {
        const uint32_t position = sweep->first + level->transformed;
        T* row = rowAt(position);
        RowScale scale = (position & 1) ? kRowScaleHigh : kRowScaleLow;
        if (level->rows == 1) {
            scale = kRowScaleNone;
            if (position & 1) loops.liftLoneRow(row, level->step, level->columns);
        }
        loops.transformRow(row, level->step, level->columns, level->columnParity, scale,
                           static_cast<T*>(wavelet->rowScratch));
        if ((position & 1) == 0 && shift + 1 < wavelet->levels) {
            ++wavelet->level[shift + 1].sweep.arrived;
            fedCoarser = true;
        }
    }
    if (fedCoarser) advanceLevel(wavelet, loops, shift + 1);
}

// Hands every whole strip of finished rows to the sink (the last one cut at
// the tile-component's last row).
int32_t handOutFinishedStrips(ForwardWavelet* wavelet, size_t valueBytes) {
    const uint64_t y0 = wavelet->shape.y0, y1 = wavelet->shape.y1;
    uint64_t finishedEnd = y0 + wavelet->pushed;
    if (wavelet->levels > 0) {
        finishedEnd = y1;
        for (uint32_t s = 0; s < wavelet->levels; ++s) {
            const ForwardWaveletLevel* level = &wavelet->level[s];
            if (level->transformed == level->rows) continue;
            const uint64_t waiting = y0 + level->firstRow + uint64_t{level->transformed} * level->step;
            if (waiting < finishedEnd) finishedEnd = waiting;
        }
    }
    for (;;) {
        const uint64_t start = y0 + wavelet->handedOut;
        if (start >= y1) return 0;
        uint64_t end = (start / wavelet->strip + 1) * wavelet->strip;
        if (end > y1) end = y1;
        if (end > finishedEnd) return 0;
        const uint64_t slot = (start - wavelet->windowBase) % wavelet->windowRows;
        const void* rows = static_cast<const unsigned char*>(wavelet->window) + slot * wavelet->rowPitch * valueBytes;
        const int32_t status = wavelet->sink.rows(wavelet->sink.context, rows, wavelet->rowPitch, wavelet->handedOut,
                                                  static_cast<uint32_t>(end - start));
        wavelet->handedOut = static_cast<uint32_t>(end - y0);
        if (status != 0) return status;
    }
}

template <typename T>
int32_t pushRow(ForwardWavelet* wavelet, const WaveletLoops<T>& loops, const int32_t* samples) {
    T* row = windowRow<T>(wavelet, uint64_t{wavelet->shape.y0} + wavelet->pushed);
    for (uint32_t j = 0; j < wavelet->width; ++j) row[j] = static_cast<T>(samples[j]);
    ++wavelet->pushed;
    if (wavelet->levels > 0) {
        ++wavelet->level[0].sweep.arrived;
        advanceLevel(wavelet, loops, 0);
    }
    return handOutFinishedStrips(wavelet, sizeof(T));
}

}  // namespace

uint64_t forwardWaveletBytes(const ForwardWaveletShape* shape) {
    return layoutOf(shape).bytes;
}

void forwardWaveletStart(ForwardWavelet* wavelet, void* memory, const ForwardWaveletShape* shape,
                         ForwardWaveletSink sink) {
    const Layout layout = layoutOf(shape);
    *wavelet = ForwardWavelet{};
    wavelet->shape = *shape;
    wavelet->sink = sink;
    wavelet->width = layout.width;
    wavelet->height = layout.height;
    wavelet->levels = layout.levels;
    wavelet->strip = layout.strip;
    wavelet->windowBase = layout.windowBase;
    wavelet->windowRows = layout.windowRows;
    wavelet->rowPitch = layout.rowPitch;
    if (layout.bytes == 0) return;
    unsigned char* bytes = static_cast<unsigned char*>(memory);
    wavelet->level = reinterpret_cast<ForwardWaveletLevel*>(bytes);
    wavelet->window = bytes + layout.windowOffset;
    wavelet->rowScratch = bytes + layout.scratchOffset;
    uint64_t kept = layout.keptOffset;
    for (uint32_t s = 0; s < layout.levels; ++s) {
        ForwardWaveletLevel* level = &wavelet->level[s];
        levelGeometry(shape, s, level);
        if (shape->reversible) {
            startColumnSweep(&level->sweep, analysisLoops53(), level->rows, level->sweep.first);
        } else {
            startColumnSweep(&level->sweep, analysisLoops97(), level->rows, level->sweep.first);
        }
        level->keptLines = bytes + kept;
        kept += alignedBytes(2 * paddedValues(level->columns) * (shape->reversible ? sizeof(int32_t) : sizeof(float)));
    }
}

int32_t forwardWaveletPushRow(ForwardWavelet* wavelet, const int32_t* row) {
    if (wavelet->status != 0 || wavelet->pushed >= wavelet->height) return wavelet->status;
    if (wavelet->width == 0) {
        ++wavelet->pushed;
        return 0;
    }
    wavelet->status = wavelet->shape.reversible ? pushRow(wavelet, analysisLoops53(), row)
                                                : pushRow(wavelet, analysisLoops97(), row);
    return wavelet->status;
}

}  // namespace corvane
