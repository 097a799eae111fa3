/*
 * The forward transform maps R, G, B to floor((R + 2G + B) / 4), B - G and R - G; the inverse
 * recovers green first and adds it back. For example, 10, 20, 30 gives 20, 10, -10, and the
 * inverse returns green 20, red 10, blue 30.
 */
#include "signal/component_transform.h"
#include "signal/wrapping_arithmetic.h"

namespace corvane {

void inverseReversibleColourTransform(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t y = c0[i], u = c1[i], v = c2[i];
        const int32_t green = wrappingSubtract(y, floorShift(wrappingAdd(u, v), 2));
        c0[i] = wrappingAdd(v, green);
        c1[i] = green;
        c2[i] = wrappingAdd(u, green);
    }
}

void forwardReversibleColourTransform(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t red = c0[i], green = c1[i], blue = c2[i];
        c0[i] = floorShift(wrappingAdd(wrappingAdd(red, wrappingAdd(green, green)), blue), 2);
        c1[i] = wrappingSubtract(blue, green);
        c2[i] = wrappingSubtract(red, green);
    }
}

}  // namespace corvane
