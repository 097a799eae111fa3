// The reference grid an encoder derives from its components' sizes: the
// smallest grid on which every component, with a sampling factor of its own,
// covers exactly its width (or height) of samples.
#pragma once

#include <cstdint>

namespace corvane {

constexpr uint32_t kMaxSamplingFactor = 255;

// Along one axis: sizes[c] samples per component (0 for a component not yet
// described, which takes no part), image offset `offset`. On success stores the
// grid size, and, when `factors` is given, each described component's factor;
// false when no grid up to 2^32 - 1 with factors up to 255 fits (the factors
// may then have been overwritten).
bool deriveGridAxis(const uint32_t* sizes, uint32_t count, uint64_t offset, uint64_t* grid, uint8_t* factors);

}  // namespace corvane
