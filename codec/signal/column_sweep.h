// The vertical half of every wavelet level, for both filters and both
// directions: the lifting steps run down the rows of a level in place, each
// step on a row as soon as the rows it reads are far enough along. Rows may
// arrive a few at a time (the analysis, fed row by row) or all at once (the
// synthesis of a whole plane). Beyond either end of the level the missing
// neighbour of a row is its mirror image, which under symmetric extension
// holds the same value at the same stage as the row it mirrors; so the ends
// need no kernels of their own, and no row waits for more rows than the
// lifting itself needs.
#pragma once

#include <cstdint>

#include "signal/wavelet_loops.h"

namespace corvane {

// Rows are named by their position: the index within the level plus the
// parity of the first row, so that even positions are the low-pass rows.
struct ColumnSweep {
    uint32_t first, last;              // positions of the first and last row
    uint32_t arrived;                  // rows in place so far
    uint32_t next[kMaxColumnSteps];    // the row each step changes next
};

template <typename T>
bool stepChangesOddRows(const WaveletLoops<T>& loops, uint32_t k) {
    return (loops.oddTargets >> k) & 1;
}

// A level of `rows` >= 2 rows whose first row is odd when `parity` is 1.
template <typename T>
void startColumnSweep(ColumnSweep* sweep, const WaveletLoops<T>& loops, uint32_t rows, uint32_t parity) {
    sweep->first = parity;
    sweep->last = parity + rows - 1;
    sweep->arrived = 0;
    for (uint32_t k = 0; k < loops.steps; ++k) {
        sweep->next[k] = parity + ((parity & 1) != (stepChangesOddRows(loops, k) ? 1u : 0u) ? 1 : 0);
    }
}

// Rows, counted from the first, that every step is done with.
template <typename T>
uint32_t finishedColumnRows(const ColumnSweep* sweep, const WaveletLoops<T>& loops) {
    uint32_t front = sweep->last + 1;
    for (uint32_t parity = 0; parity < 2; ++parity) {
        for (uint32_t k = loops.steps; k-- > 0;) {
            if (stepChangesOddRows(loops, k) != (parity == 1)) continue;
            if (sweep->next[k] < front) front = sweep->next[k];
            break;
        }
    }
    return front - sweep->first;
}

// Runs every step that the rows in place allow. `rowAt(position)` gives a
// row, `keptAt(position)` the side line of a row the kept step changes (see
// WaveletLoops); `step` is the distance of a level's samples along a row.
// Steps run one row each per round, in order, so that a side line is only
// refilled after both of its readers have run.
template <typename T, typename RowAt, typename KeptAt>
void advanceColumnSweep(ColumnSweep* sweep, const WaveletLoops<T>& loops, RowAt rowAt, KeptAt keptAt, uint64_t step,
                        uint32_t columns) {
    const uint32_t steps = loops.steps;
    const uint64_t arrivedEnd = uint64_t{sweep->first} + sweep->arrived;
    for (;;) {
        // In the middle of the level every step has a row, one behind the
        // step before it: all of them run in one pass along the columns.
        const uint64_t ahead = uint64_t{sweep->next[0]} + 1;
        bool aligned = ahead <= sweep->last && ahead < arrivedEnd && ahead >= uint64_t{sweep->first} + steps + 1;
        for (uint32_t k = 1; aligned && k < steps; ++k) aligned = uint64_t{sweep->next[k]} + k == sweep->next[0];
        if (aligned) {
            T* rows[kMaxColumnSteps + 2];
            for (uint32_t j = 0; j <= steps + 1; ++j) rows[j] = rowAt(static_cast<uint32_t>(ahead - j));
            T* kept[2] = {nullptr, nullptr};
            if (loops.keptStep < steps) {
                const uint32_t changed = static_cast<uint32_t>(ahead - loops.keptStep - 1);
                kept[0] = keptAt(changed);
                kept[1] = keptAt(changed - 2);
            }
            loops.liftSteps(rows, kept, step, columns);
            for (uint32_t k = 0; k < steps; ++k) sweep->next[k] += 2;
            continue;
        }
        bool progressed = false;
        for (uint32_t k = 0; k < steps; ++k) {
            const uint32_t q = sweep->next[k];
            if (q > sweep->last) continue;
            const uint32_t after = q + 1 <= sweep->last ? q + 1 : q - 1;
            const uint32_t before = q > sweep->first ? q - 1 : q + 1;
            const bool ready = k == 0 ? uint64_t{after > q ? after : q} < arrivedEnd : sweep->next[k - 1] > after;
            if (!ready) continue;
            const bool readsKept = loops.keptStep + 1 == k;
            const T* left = readsKept ? keptAt(before) : rowAt(before);
            const T* right = readsKept ? keptAt(after) : rowAt(after);
            T* kept = k == loops.keptStep ? keptAt(q) : nullptr;
            loops.liftStep(k, rowAt(q), left, right, kept, step, columns);
            sweep->next[k] += 2;
            progressed = true;
        }
        if (!progressed) return;
    }
}

}  // namespace corvane
