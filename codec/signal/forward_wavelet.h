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

// The progress of one level's column lifting down the tile-component.
struct ForwardWaveletLevel {
    uint32_t firstRow;     // absolute row of the level's first row
    uint32_t rows;         // rows taking part in this level
    uint32_t arrived;      // of those, rows handed to this level so far
    uint32_t lifted;       // lifting steps done so far, in the level's order
};

// The state of one tile-component's analysis. Its pieces (window, per-level
// records and lifting scratch) live in the memory given to
// forwardWaveletStart; the record itself may sit anywhere.
struct ForwardWavelet {
    ForwardWaveletShape shape;
    ForwardWaveletSink sink;
    uint32_t width, height;
    uint32_t levels;          // levels that can change anything (at most 32)
    uint64_t strip;           // rows per strip, 2^levels
    uint64_t windowBase;      // absolute row that window slot 0 belongs to first
    uint32_t windowRows;      // slots in the window
    uint64_t rowPitch;        // values from one window slot to the next
    uint32_t pushed;          // rows received
    uint32_t handedOut;       // rows given to the sink
    int32_t status;           // the sink's first failure, kept for later pushes
    void* window;             // int32_t or float rows
    ForwardWaveletLevel* level;
    void* scratch;            // a row's low-pass and high-pass lifting arrays
};

// Bytes of memory, all of it, that the analysis of a tile-component of this
// shape needs; 0 when it needs none (an empty tile-component).
uint64_t forwardWaveletBytes(const ForwardWaveletShape* shape);

// Lays the state out in `memory` (forwardWaveletBytes(shape) bytes, 64-byte
// aligned; its contents need not be initialised).
void forwardWaveletStart(ForwardWavelet* wavelet, void* memory, const ForwardWaveletShape* shape,
                         ForwardWaveletSink sink);

// One row of (x1 - x0) samples, int32 on both paths (the irreversible path
// converts them to float exactly as a double would hold them, then rounds to
// single precision). After the tile-component's last row the remaining rows
// are flushed to the sink. Returns 0, or the sink's first non-zero status
// (also for every row pushed after it).
int32_t forwardWaveletPushRow(ForwardWavelet* wavelet, const int32_t* row);

}  // namespace corvane
