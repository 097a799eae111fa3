// The forward irreversible colour transform's row loop, compiled twice: for
// any processor and for AVX2 (whose rounding instructions make floor() inline
// and let the loop run four samples at a time), chosen at run time. Both builds
// do the same double-precision operations in the same order, so their results
// agree bit for bit. Included only by the two files that compile it.
#pragma once

#include <cmath>
#include <cstdint>

namespace corvane {
namespace {

inline int32_t saturatingInt32(double value) {
    const double below = value < 2147483647.0 ? value : 2147483647.0;
    return static_cast<int32_t>(below > -2147483648.0 ? below : -2147483648.0);
}

void forwardIrreversibleColourLoop(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const double red = static_cast<float>(c0[i]);
        const double green = static_cast<float>(c1[i]);
        const double blue = static_cast<float>(c2[i]);
        c0[i] = saturatingInt32(std::floor(0.587 * green + 0.299 * red + 0.114 * blue + 0.5));
        c1[i] = saturatingInt32(std::floor(0.5 - 0.16875 * red - 0.33126 * green + 0.5 * blue));
        c2[i] = saturatingInt32(std::floor((red + 1.0) * 0.5 - 0.41869 * green - 0.08131 * blue));
    }
}

}  // namespace
}  // namespace corvane
