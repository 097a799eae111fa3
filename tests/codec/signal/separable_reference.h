// A plain separable wavelet synthesis and analysis to check the in-place
// streaming paths against: the one-dimensional transforms of ISO/IEC 15444-1
// Annex F on a symmetrically extended signal. The synthesis is applied to
// every row and then to every column of each level, coarsest level first; the
// analysis to every column and then to every row of each level, finest first.
#pragma once

#include <cstdint>
#include <vector>

namespace corvane {
namespace reference {

template <typename T>
struct Lifting97 {
    T alpha, beta, gamma, delta, scale;
};

// The filter as defined, and as the codec stores its constants.
const Lifting97<double> kExactLifting{-1.586134342059924, -0.052980118572961, 0.882911075530934, 0.443506852043971,
                                      1.230174104914001};
const Lifting97<float> kSingleLifting{-1.5861343f, -0.052980117f, 0.8829111f, 0.44350687f, 1.2301741f};

// Index of position i of the signal [i0, i1) under periodic symmetric extension.
int64_t extendedIndex(int64_t i, int64_t i0, int64_t i1);

int64_t floorDivide(int64_t a, int64_t b);

// One-dimensional synthesis of the signal y whose first sample lies at
// position i0 (even positions low-pass).
template <typename T>
void synthesize97(std::vector<T>* y, int64_t i0, const Lifting97<T>& lifting);
void synthesize53(std::vector<int64_t>* y, int64_t i0);

// Two-dimensional synthesis of a w x h plane at (x0, y0) with `levels` levels,
// through a one-dimensional synthesis `line(signal, i0)`.
template <typename T, typename Line>
void synthesizePlane(std::vector<T>* plane, uint32_t w, uint32_t h, uint64_t x0, uint64_t y0, uint32_t levels,
                     Line line) {
    for (uint32_t s = levels; s-- > 0;) {
        const uint64_t spacing = uint64_t{1} << s;
        const uint64_t u0 = (x0 + spacing - 1) >> s, u1 = (x0 + w + spacing - 1) >> s;
        const uint64_t v0 = (y0 + spacing - 1) >> s, v1 = (y0 + h + spacing - 1) >> s;
        if (u0 == u1 || v0 == v1) continue;
        auto at = [&](uint64_t u, uint64_t v) -> T& { return (*plane)[(v * spacing - y0) * w + u * spacing - x0]; };
        std::vector<T> signal;
        for (uint64_t v = v0; v < v1; ++v) {
            signal.clear();
            for (uint64_t u = u0; u < u1; ++u) signal.push_back(at(u, v));
            line(&signal, static_cast<int64_t>(u0));
            for (uint64_t u = u0; u < u1; ++u) at(u, v) = signal[u - u0];
        }
        for (uint64_t u = u0; u < u1; ++u) {
            signal.clear();
            for (uint64_t v = v0; v < v1; ++v) signal.push_back(at(u, v));
            line(&signal, static_cast<int64_t>(v0));
            for (uint64_t v = v0; v < v1; ++v) at(u, v) = signal[v - v0];
        }
    }
}

// One-dimensional analysis of the signal x whose first sample lies at
// position i0 (even positions become low-pass).
template <typename T>
void analyze97(std::vector<T>* x, int64_t i0, const Lifting97<T>& lifting);
void analyze53(std::vector<int64_t>* x, int64_t i0);

// Two-dimensional analysis of a w x h plane at (x0, y0) with `levels` levels,
// through a one-dimensional analysis `line(signal, i0)`.
template <typename T, typename Line>
void analyzePlane(std::vector<T>* plane, uint32_t w, uint32_t h, uint64_t x0, uint64_t y0, uint32_t levels,
                  Line line) {
    for (uint32_t s = 0; s < levels; ++s) {
        const uint64_t spacing = uint64_t{1} << s;
        const uint64_t u0 = (x0 + spacing - 1) >> s, u1 = (x0 + w + spacing - 1) >> s;
        const uint64_t v0 = (y0 + spacing - 1) >> s, v1 = (y0 + h + spacing - 1) >> s;
        if (u0 == u1 || v0 == v1) continue;
        auto at = [&](uint64_t u, uint64_t v) -> T& { return (*plane)[(v * spacing - y0) * w + u * spacing - x0]; };
        std::vector<T> signal;
        for (uint64_t u = u0; u < u1; ++u) {
            signal.clear();
            for (uint64_t v = v0; v < v1; ++v) signal.push_back(at(u, v));
            line(&signal, static_cast<int64_t>(v0));
            for (uint64_t v = v0; v < v1; ++v) at(u, v) = signal[v - v0];
        }
        for (uint64_t v = v0; v < v1; ++v) {
            signal.clear();
            for (uint64_t u = u0; u < u1; ++u) signal.push_back(at(u, v));
            line(&signal, static_cast<int64_t>(u0));
            for (uint64_t u = u0; u < u1; ++u) at(u, v) = signal[u - u0];
        }
    }
}

// The reversible analysis in 32-bit arithmetic modulo 2^32, columns then rows
// of each level, finest level first: the exact inverse of the synthesis.
void analyzePlane53Wrapping(std::vector<int32_t>* plane, uint32_t w, uint32_t h, uint64_t x0, uint64_t y0,
                            uint32_t levels);

}  // namespace reference
}  // namespace corvane
