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
    uint32_t* nodes;   // coding state, level 0 first, each level in raster order
    uint32_t* values;  // encoder: the leaf values and the minimum below every node
};

// Levels and nodes of a tree over w x h leaves (w, h >= 1).
void tagTreeSize(uint32_t width, uint32_t height, uint32_t* levelCount, uint64_t* nodeCount);

// Fills the level records of a tree whose `levels` and `nodes` have been placed.
void tagTreeLayOut(TagTree* tree, uint32_t width, uint32_t height);

struct HeaderBitReader;
struct HeaderBitWriter;

// Forgets everything coded so far: every node back to "at least 0, not known".
void tagTreeReset(TagTree* tree);

// Reads bits toward the leaf at (x, y) until its value is known or is found to be
// at least `threshold`. Returns 1 and the value when it is below the threshold,
// else 0. A bit past the end of the header reads as `endBit`.
int tagTreeDecode(TagTree* tree, HeaderBitReader* reader, uint32_t x, uint32_t y, uint32_t threshold, int endBit,
                  uint32_t* value);

// Encoder: fills every node above the leaves with the minimum of its children
// (the leaf values are in `values`) and resets the coding state.
void tagTreeBuild(TagTree* tree);

// Writes the bits that tell a decoder whether the leaf at (x, y) is below `threshold`.
void tagTreeEncode(TagTree* tree, HeaderBitWriter* writer, uint32_t x, uint32_t y, uint32_t threshold);

}  // namespace corvane
