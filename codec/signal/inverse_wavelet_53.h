// Reversible 5/3 synthesis of one tile-component, in 32-bit integers, in
// place on the interleaved plane: every coefficient sits where its sample
// lies after synthesis.
#pragma once

#include <cstdint>

namespace corvane {

// 32-bit words of scratch that inverseWavelet53 needs for a plane of this size.
uint64_t inverseWavelet53ScratchWords(uint32_t width, uint32_t height, uint32_t levels);

// Synthesizes `levels` levels of the width x height plane (row-major, stride
// `width`) whose top-left sample lies at (x0, y0) on the component grid.
// `scratch` holds inverseWavelet53ScratchWords(width, height, levels) words;
// its contents need not be initialised. Results are exact whenever no value
// along the way leaves the 32-bit range; beyond it they wrap modulo 2^32.
void inverseWavelet53(int32_t* plane, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t levels,
                      int32_t* scratch);

}  // namespace corvane
