// The loops of the wavelet transforms that run along whole rows, as tables of
// functions: one table per filter and direction, each in one build for any
// processor and, on x86-64, one for AVX2, chosen at run time. Both builds
// evaluate every step the same way and give the same results.
#pragma once

#include <cstdint>

namespace corvane {

constexpr uint32_t kMaxColumnSteps = 4;

// How a row's vertical position scales it: the 9/7 filter scales the rows of a
// level by their parity once the columns have more than one sample.
enum RowScale : uint32_t { kRowScaleNone = 0, kRowScaleLow = 1, kRowScaleHigh = 2 };

template <typename T>
struct WaveletLoops {
    // The one-dimensional transform of one row: `count` samples `step` apart
    // in place, the first at an odd position when `parity` is 1, with the
    // vertical scaling `scale` of the row folded in (applied before the
    // analysis, after the synthesis). `scratch` holds rowScratchValues(count).
    void (*transformRow)(T* row, uint64_t step, uint32_t count, uint32_t parity, RowScale scale, T* scratch);
    // Column lifting: `steps` steps in order, step k changing the rows of the
    // parity given by bit k of `oddTargets` from their two neighbours. When
    // `keptStep` < steps, that step also writes its results to a side line,
    // and the step after it reads its neighbours from such lines instead of
    // the rows (the analysis transforms a row along its samples as soon as
    // its last column step is done, while the next step of its neighbours
    // still has to read its column values).
    uint32_t steps;
    uint32_t oddTargets;
    uint32_t keptStep;
    // Step k on `columns` samples of `target`, `step` apart; `before` and
    // `after` are the neighbouring rows (`step` apart) or side lines
    // (contiguous); `kept` the side line to fill, when step k fills one.
    void (*liftStep)(uint32_t k, T* target, const T* before, const T* after, T* kept, uint64_t step,
                     uint32_t columns);
    // Every step at once, each on its own row: rows[j] is the row at position
    // p - j for j = 0 ... steps + 1, where step k changes rows[k + 1] (p
    // itself is only read); kept[0] is the side line of the row the kept step
    // changes and kept[1] the one two positions before it.
    void (*liftSteps)(T* const* rows, T* const* kept, uint64_t step, uint32_t columns);
    // A level with a single row at an odd position.
    void (*liftLoneRow)(T* row, uint64_t step, uint32_t columns);
};

// Values of scratch that transformRow needs for a row of `count` samples: a
// low-pass and a high-pass array over the row extended by up to six samples
// on each side, and a line for the row packed together, each padded to whole
// 64-byte blocks.
inline uint64_t rowScratchPairs(uint32_t count) {
    return (uint64_t{count} / 2 + 8 + 15) & ~uint64_t{15};
}

inline uint64_t rowScratchValues(uint32_t count) {
    return 4 * rowScratchPairs(count);
}

extern const WaveletLoops<float> kPortableSynthesis97;
extern const WaveletLoops<int32_t> kPortableSynthesis53;
extern const WaveletLoops<float> kPortableAnalysis97;
extern const WaveletLoops<int32_t> kPortableAnalysis53;
#if defined(__x86_64__)
extern const WaveletLoops<float> kAvx2Synthesis97;
extern const WaveletLoops<int32_t> kAvx2Synthesis53;
extern const WaveletLoops<float> kAvx2Analysis97;
extern const WaveletLoops<int32_t> kAvx2Analysis53;
#endif

// The build of each table that suits this processor.
const WaveletLoops<float>& synthesisLoops97();
const WaveletLoops<int32_t>& synthesisLoops53();
const WaveletLoops<float>& analysisLoops97();
const WaveletLoops<int32_t>& analysisLoops53();

}  // namespace corvane
