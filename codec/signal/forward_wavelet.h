// Forward wavelet analysis of one tile-component, fed row by row as the
// encoder reads its lines: reversible 5/3 in 32-bit integers, irreversible 9/7
// in single precision. Only a window of rows is ever held (two strips of
// 2^levels rows for 5/3, four for 9/7, strips aligned on the component grid),
// and finished coefficient rows go to a sink strip by strip, in order, each
// exactly once, in the interleaved layout the synthesis reads: the coefficient
// of level s and orientation HL, LH or HH lies where that orientation's odd
// multiples of 2^s fall, the LL coefficients at the multiples of 2^levels.
#pragma once

#include <cstdint>

#include "signal/column_sweep.h"

namespace corvane {

struct ForwardWaveletSink {
    // Finished coefficient rows in the interleaved in-place layout, `rowCount`
    // rows of `width` values each, `rowStride` values apart; `firstRow` counts
    // from the tile-component's y0. int32_t values on the reversible path,
    // float on the irreversible one. A non-zero return ends the transform and
    // is handed back by forwardWaveletPushRow.
    int32_t (*rows)(void* context, const void* rows, uint64_t rowStride, uint32_t firstRow, uint32_t rowCount);
    void* context;
};

// The tile-component's bounds on the component grid (half-open), its number
// of decomposition levels and its filter.
struct ForwardWaveletShape {
    uint32_t x0, y0, x1, y1;
    uint32_t levels;
    bool reversible;
};

// One level of the analysis: where its samples lie in the window's rows, and
// how far its columns have been lifted and its rows transformed.
struct ForwardWaveletLevel {
    uint64_t firstColumn;     // offset of the level's first sample in a row
    uint64_t step;            // 2^level: distance of its samples in a row and of its rows
    uint32_t firstRow;        // row of its first row, counted from y0
    uint32_t rows, columns;
    uint32_t columnParity;    // 1 when its first column is a high-pass one
    uint32_t transformed;     // rows done with this level (both directions)
    ColumnSweep sweep;
    void* keptLines;          // two side lines of the column lifting
};

// The state of one tile-component's analysis. Its pieces (window, per-level
// records and row scratch) live in the memory given to forwardWaveletStart;
// the record itself may sit anywhere.
struct ForwardWavelet {
    ForwardWaveletShape shape;
    ForwardWaveletSink sink;
    uint32_t width, height;
    uint32_t levels;          // levels that have samples (at most 32)
    uint64_t strip;           // rows per strip: 2^levels as asked for
    uint64_t windowBase;      // row of the component grid that window slot 0 belongs to first
    uint32_t windowRows;      // slots in the window
    uint64_t rowPitch;        // values from one window slot to the next
    uint32_t pushed;          // rows received
    uint32_t handedOut;       // rows given to the sink
    int32_t status;           // the sink's first failure, kept for later pushes
    void* window;             // int32_t or float rows
    ForwardWaveletLevel* level;
    void* rowScratch;
};

// Bytes of memory, all of it, that the analysis of a tile-component of this
// shape needs; 0 when it needs none (an empty tile-component).
uint64_t forwardWaveletBytes(const ForwardWaveletShape* shape);

// Lays the state out in `memory` (forwardWaveletBytes(shape) bytes, 64-byte
// aligned; its contents need not be initialised). The sink is called from
// forwardWaveletPushRow only, never for a tile-component of width 0.
void forwardWaveletStart(ForwardWavelet* wavelet, void* memory, const ForwardWaveletShape* shape,
                         ForwardWaveletSink sink);

// One row of (x1 - x0) samples, int32 on both paths (the irreversible path
// converts them to float exactly as a double would hold them, then rounds to
// single precision). After the tile-component's last row the remaining rows
// are flushed to the sink; rows pushed beyond the last are ignored. Returns 0,
// or the sink's first non-zero status (also for every row pushed after it).
int32_t forwardWaveletPushRow(ForwardWavelet* wavelet, const int32_t* row);

}  // namespace corvane
