// The multiple-component transforms on components 0, 1 and 2 of a tile, one
// row at a time, in place: decoder (inverse) and encoder (forward) directions.
#pragma once

#include <cstdint>

namespace corvane {

// Y, U, V to R, G, B: G = Y - floor((U + V) / 4), R = V + G, B = U + G,
// computed modulo 2^32.
void inverseReversibleColourTransform(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count);

// Y, U, V to R, G, B in double precision on scaled values, each truncated
// toward zero: R = (Y + 0.5) - 0.00001 U + 1.402 V,
// G = (Y + 0.5) - 0.34413 U - 0.71414 V, B = Y + (1.772 U + 0.00004 V) + 0.5;
// results beyond the 32-bit range saturate.
void inverseIrreversibleColourTransform(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count);

// R, G, B to Y, U, V: Y = floor((R + 2G + B) / 4), U = B - G, V = R - G,
// computed modulo 2^32.
void forwardReversibleColourTransform(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count);

// R, G, B, each first rounded to single precision, to Y, U, V in double
// precision: Y = floor(0.587 G + 0.299 R + 0.114 B + 0.5),
// U = floor(0.5 - 0.16875 R - 0.33126 G + 0.5 B),
// V = floor((R + 1) 0.5 - 0.41869 G - 0.08131 B); results beyond the 32-bit
// range saturate.
void forwardIrreversibleColourTransform(int32_t* c0, int32_t* c1, int32_t* c2, uint32_t count);

}  // namespace corvane
