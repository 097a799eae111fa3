#include <cmath>

#include "signal/component_transform.h"

namespace corvane {
namespace {

int32_t saturate(double value) {
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

void inverseIrreversibleColourTransform(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const double y = c0[i], u = c1[i], v = c2[i];
        c0[i] = saturate((y + 0.5) - 0.00001 * u + 1.402 * v);
        c1[i] = saturate((y + 0.5) - 0.34413 * u - 0.71414 * v);
        c2[i] = saturate(y + (1.772 * u + 0.00004 * v) + 0.5);
    }
}

void forwardIrreversibleColourTransform(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const double red = static_cast<float>(c0[i]);
        const double green = static_cast<float>(c1[i]);
        const double blue = static_cast<float>(c2[i]);
        c0[i] = saturate(std::floor(0.587 * green + 0.299 * red + 0.114 * blue + 0.5));
        c1[i] = saturate(std::floor(0.5 - 0.16875 * red - 0.33126 * green + 0.5 * blue));
        c2[i] = saturate(std::floor((red + 1.0) * 0.5 - 0.41869 * green - 0.08131 * blue));
    }
}

}  // namespace corvane
