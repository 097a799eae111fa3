// Tag trees over a grid of code-blocks: one node per cell of every level,
// level 0 the leaves, each further level halving the grid (rounding up).
#pragma once

#include <cstdint>

namespace corvane {

constexpr uint32_t kMaxTagTreeLevels = 33;

struct TagTreeLevel {
    uint32_t width;
    uint32_t height;
    uint32_t nodeCount;
    uint32_t firstNode;  // index of the level's first node in `nodes`
};

struct TagTree {
    uint32_t width;
    uint32_t height;
    uint32_t levelCount;
    uint32_t nodeCount;
    TagTreeLevel* levels;
    uint32_t* nodes;  // level 0 first, each level in raster order
};

// Levels and nodes of a tree over w x h leaves (w, h >= 1).
void tagTreeSize(uint32_t width, uint32_t height, uint32_t* levelCount, uint64_t* nodeCount);

// Fills the level records of a tree whose `levels` and `nodes` have been placed.
void tagTreeLayOut(TagTree* tree, uint32_t width, uint32_t height);

}  // namespace corvane
