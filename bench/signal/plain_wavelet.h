// A plain separable wavelet transform of a square plane at the grid origin,
// the baseline the codec's streaming transforms are measured against: every
// line of a level gathered with mirrored samples on each side, lifted and
// scattered back.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace plain {

constexpr uint32_t kSide = 2048;
constexpr uint32_t kLevels = 5;

template <typename T>
std::vector<T> randomPlane(T magnitude) {
    std::mt19937 random(2048);
    std::uniform_int_distribution<int32_t> value(-static_cast<int32_t>(magnitude), static_cast<int32_t>(magnitude));
    std::vector<T> plane(uint64_t{kSide} * kSide);
    for (T& v : plane) v = static_cast<T>(value(random));
    return plane;
}

inline int64_t mirrored(int64_t i, int64_t count) {
    const int64_t period = 2 * (count - 1);
    int64_t m = i % period;
    if (m < 0) m += period;
    return m < count ? m : period - m;
}

// One line of `count` samples `step` apart, all at even-first positions:
// gathered with `margin` mirrored samples on each side into `line`, lifted in
// place by `lift(line, length, firstOdd)`, scattered back.
template <typename T, typename Lift>
void transformLine(T* first, uint64_t step, int64_t count, int64_t margin, std::vector<T>* line, Lift lift) {
    line->resize(count + 2 * margin);
    for (int64_t i = -margin; i < count + margin; ++i) (*line)[i + margin] = first[mirrored(i, count) * step];
    lift(line->data(), count + 2 * margin, margin & 1);
    for (int64_t i = 0; i < count; ++i) first[i * step] = (*line)[i + margin];
}

// Rows then columns of each level, coarsest first (the synthesis), or columns
// then rows, finest first (the analysis). The side is a multiple of
// 2^kLevels, so every line starts on an even position and has at least two
// samples.
template <typename T, typename Lift>
void transformLevel(T* plane, uint32_t s, bool rowsFirst, int64_t margin, Lift lift) {
    std::vector<T> line;
    const uint64_t step = uint64_t{1} << s;
    const int64_t count = (kSide + step - 1) >> s;
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0) == rowsFirst) {
            for (int64_t v = 0; v < count; ++v) transformLine(plane + v * step * kSide, step, count, margin, &line, lift);
        } else {
            for (int64_t u = 0; u < count; ++u) transformLine(plane + u * step, step * kSide, count, margin, &line, lift);
        }
    }
}

template <typename T, typename Lift>
void synthesis(T* plane, int64_t margin, Lift lift) {
    for (uint32_t s = kLevels; s-- > 0;) transformLevel(plane, s, true, margin, lift);
}

template <typename T, typename Lift>
void analysis(T* plane, int64_t margin, Lift lift) {
    for (uint32_t s = 0; s < kLevels; ++s) transformLevel(plane, s, false, margin, lift);
}

}  // namespace plain
