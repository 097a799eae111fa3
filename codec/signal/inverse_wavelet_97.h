// Irreversible 9/7 synthesis of one tile-component, in single precision, in
// place on the interleaved plane: every coefficient sits where its sample
// lies after synthesis.
#pragma once

#include <cstdint>

namespace corvane {

// Floats of scratch that inverseWavelet97 needs for a plane of this size.
uint64_t inverseWavelet97ScratchFloats(uint32_t width, uint32_t height, uint32_t levels);

// Synthesizes `levels` levels of the width x height plane (row-major, stride
// `width`) whose top-left sample lies at (x0, y0) on the component grid.
// `scratch` holds inverseWavelet97ScratchFloats(width, height, levels) floats;
// its contents need not be initialised.
void inverseWavelet97(float* plane, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t levels,
                      float* scratch);

}  // namespace corvane
