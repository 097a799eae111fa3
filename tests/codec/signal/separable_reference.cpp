/*
 * Reference one-dimensional wavelet transforms: the 9/7 filter in floating point and the 5/3
 * filter in integers, each in synthesis and analysis form. Each routine copies the signal with
 * `margin` mirrored samples on each side, runs its lifting steps over the padded copy, and copies
 * the middle back. Each step's loop starts one sample further in from each end than the step
 * before. A one-sample signal skips lifting: at an odd position it is scaled, at an even one left
 * alone. A 32-bit wrapping 5/3 analysis is passed to analyzePlane as its line transform.
 */
#include "separable_reference.h"

#include <algorithm>

namespace corvane {
namespace reference {

// Reflects about both ends without repeating the end samples, with period 2(n - 1). For [0, 4),
// period 6: i = -1 maps through m = 5 to 1, i = 4 to 2 and i = 5 to 1. A one-sample signal returns
// i0 directly, since its period would be 0.
int64_t extendedIndex(int64_t i, int64_t i0, int64_t i1) {
    if (i1 - i0 == 1) return i0;
    const int64_t period = 2 * (i1 - i0 - 1);
    int64_t m = (i - i0) % period;
    if (m < 0) m += period;
    return i0 + std::min(m, period - m);
}

// C++ division truncates toward zero, so q is lowered by one when there is a remainder and the
// signs differ: -3 / 2 truncates to -1 and gives -2.
int64_t floorDivide(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

namespace {

// The signal with `margin` extended samples on each side; entry i + margin - i0
// holds position i.
template <typename T>
std::vector<T> extend(const std::vector<T>& y, int64_t i0, int64_t margin) {
    // The copy holds y.size() + 2 * margin entries, from position i0 - margin up to i1 + margin -
    // 1.
    const int64_t i1 = i0 + static_cast<int64_t>(y.size());
    std::vector<T> x;
    for (int64_t i = i0 - margin; i < i1 + margin; ++i) x.push_back(y[extendedIndex(i, i0, i1) - i0]);
    return x;
}

}  // namespace

// Undoes analyze97: first restores the even samples by scale and the odd ones by 1 / scale, then
// removes the four lifting steps in reverse order, delta, gamma, beta, alpha, by subtraction.
template <typename T>
void synthesize97(std::vector<T>* y, int64_t i0, const Lifting97<T>& c) {
    if (y->size() == 1) {
        if (i0 & 1) (*y)[0] = (*y)[0] * T(0.5);
        return;
    }
    const int64_t margin = 6;
    std::vector<T> x = extend(*y, i0, margin);
    const int64_t first = i0 - margin;  // position of x[0]
    const int64_t n = static_cast<int64_t>(x.size());
    // Parity follows the absolute position first + k, so a signal starting at an odd i0 treats its
    // first sample as high-pass. & 1 also gives the right parity for negative positions.
    auto isEven = [&](int64_t k) { return ((first + k) & 1) == 0; };
    for (int64_t k = 0; k < n; ++k) x[k] = isEven(k) ? c.scale * x[k] : (T(1) / c.scale) * x[k];
    // Each step reaches one sample further in from the ends of the extension.
    for (int64_t k = 1; k + 1 < n; ++k) {
        if (isEven(k)) x[k] = x[k] - c.delta * (x[k - 1] + x[k + 1]);
    }
    for (int64_t k = 2; k + 2 < n; ++k) {
        if (!isEven(k)) x[k] = x[k] - c.gamma * (x[k - 1] + x[k + 1]);
    }
    for (int64_t k = 3; k + 3 < n; ++k) {
        if (isEven(k)) x[k] = x[k] - c.beta * (x[k - 1] + x[k + 1]);
    }
    for (int64_t k = 4; k + 4 < n; ++k) {
        if (!isEven(k)) x[k] = x[k] - c.alpha * (x[k - 1] + x[k + 1]);
    }
    // Only the middle of the copy, offset by margin, returns to y. The padded ends are discarded.
    for (size_t k = 0; k < y->size(); ++k) (*y)[k] = x[k + margin];
}

// The templates are defined in this file, so only these float and double instances exist for
// callers.
template void synthesize97<double>(std::vector<double>*, int64_t, const Lifting97<double>&);
template void synthesize97<float>(std::vector<float>*, int64_t, const Lifting97<float>&);

// Integer inverse of analyze53: even positions lose floor((left + right + 2) / 4), then odd
// positions gain floor((left + right) / 2). Both use floorDivide, so negative sums round the same
// way as in the analysis.
void synthesize53(std::vector<int64_t>* y, int64_t i0) {
    if (y->size() == 1) {
        if (i0 & 1) (*y)[0] = floorDivide((*y)[0], 2);
        return;
    }
    const int64_t margin = 3;
    std::vector<int64_t> x = extend(*y, i0, margin);
    const int64_t first = i0 - margin;
    const int64_t n = static_cast<int64_t>(x.size());
    for (int64_t k = 1; k + 1 < n; ++k) {
        if (((first + k) & 1) == 0) x[k] = x[k] - floorDivide(x[k - 1] + x[k + 1] + 2, 4);
    }
    for (int64_t k = 2; k + 2 < n; ++k) {
        if ((first + k) & 1) x[k] = x[k] + floorDivide(x[k - 1] + x[k + 1], 2);
    }
    for (size_t k = 0; k < y->size(); ++k) (*y)[k] = x[k + margin];
}

// Lifting in the order alpha, beta, gamma, delta, each adding to alternate positions, then even
// samples divided by scale and odd ones multiplied by it.
template <typename T>
void analyze97(std::vector<T>* y, int64_t i0, const Lifting97<T>& c) {
    if (y->size() == 1) {
        if (i0 & 1) (*y)[0] = (*y)[0] * T(2);
        return;
    }
    const int64_t margin = 6;
    std::vector<T> x = extend(*y, i0, margin);
    const int64_t first = i0 - margin;
    const int64_t n = static_cast<int64_t>(x.size());
    auto isEven = [&](int64_t k) { return ((first + k) & 1) == 0; };
    for (int64_t k = 1; k + 1 < n; ++k) {
        if (!isEven(k)) x[k] = x[k] + c.alpha * (x[k - 1] + x[k + 1]);
    }
    for (int64_t k = 2; k + 2 < n; ++k) {
        if (isEven(k)) x[k] = x[k] + c.beta * (x[k - 1] + x[k + 1]);
    }
    for (int64_t k = 3; k + 3 < n; ++k) {
        if (!isEven(k)) x[k] = x[k] + c.gamma * (x[k - 1] + x[k + 1]);
    }
    for (int64_t k = 4; k + 4 < n; ++k) {
        if (isEven(k)) x[k] = x[k] + c.delta * (x[k - 1] + x[k + 1]);
    }
    for (int64_t k = 0; k < n; ++k) x[k] = isEven(k) ? x[k] / c.scale : x[k] * c.scale;
    for (size_t k = 0; k < y->size(); ++k) (*y)[k] = x[k + margin];
}

template void analyze97<double>(std::vector<double>*, int64_t, const Lifting97<double>&);
template void analyze97<float>(std::vector<float>*, int64_t, const Lifting97<float>&);

// Predicts odd positions from their neighbours, then updates even ones. At an odd sample 7 between
// 4 and 6, 7 - floor(10 / 2) = 2.
void analyze53(std::vector<int64_t>* y, int64_t i0) {
    if (y->size() == 1) {
        if (i0 & 1) (*y)[0] = (*y)[0] * 2;
        return;
    }
    const int64_t margin = 3;
    std::vector<int64_t> x = extend(*y, i0, margin);
    const int64_t first = i0 - margin;
    const int64_t n = static_cast<int64_t>(x.size());
    for (int64_t k = 1; k + 1 < n; ++k) {
        if ((first + k) & 1) x[k] = x[k] - floorDivide(x[k - 1] + x[k + 1], 2);
    }
    for (int64_t k = 2; k + 2 < n; ++k) {
        if (((first + k) & 1) == 0) x[k] = x[k] + floorDivide(x[k - 1] + x[k + 1] + 2, 4);
    }
    for (size_t k = 0; k < y->size(); ++k) (*y)[k] = x[k + margin];
}

namespace {

// Keeps the low 32 bits of v and reads them as a signed value, so 2^31 becomes INT32_MIN.
int32_t wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// One-dimensional reversible analysis; every stored value wraps to 32 bits.
void analyze53Wrapping(std::vector<int32_t>* y, int64_t i0) {
    if (y->size() == 1) {
        if (i0 & 1) (*y)[0] = wrap(int64_t{(*y)[0]} * 2);
        return;
    }
    const int64_t margin = 3;
    std::vector<int32_t> x = extend(*y, i0, margin);
    const int64_t first = i0 - margin;
    const int64_t n = static_cast<int64_t>(x.size());
    for (int64_t k = 1; k + 1 < n; ++k) {
        // The neighbour sum is formed in 64 bits and wrapped before the floor division, so the
        // division sees the same 32-bit sum that 32-bit arithmetic would hold: INT32_MAX + 1 wraps
        // to INT32_MIN first.
        if ((first + k) & 1) x[k] = wrap(x[k] - floorDivide(wrap(int64_t{x[k - 1]} + x[k + 1]), 2));
    }
    for (int64_t k = 2; k + 2 < n; ++k) {
        if (((first + k) & 1) == 0) x[k] = wrap(x[k] + floorDivide(wrap(int64_t{x[k - 1]} + x[k + 1] + 2), 4));
    }
    for (size_t k = 0; k < y->size(); ++k) (*y)[k] = x[k + margin];
}

}  // namespace

// Runs analyzePlane with the wrapping line transform, so each column and row pass stores values
// modulo 2^32.
void analyzePlane53Wrapping(std::vector<int32_t>* plane, uint32_t w, uint32_t h, uint64_t x0, uint64_t y0,
                            uint32_t levels) {
    analyzePlane(plane, w, h, x0, y0, levels, analyze53Wrapping);
}

}  // namespace reference
}  // namespace corvane
