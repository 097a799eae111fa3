// A balanced search tree over a tile's code-blocks in visiting order, threaded
// through the blocks' own records, where every node knows the steepest next
// step of its subtree. It lets one allocation step find, in visiting order,
// just the blocks whose next step is steeper than the best one so far.
#pragma once

#include <cstdint>

#include "core/code_block.h"
#include "entropy/tile_blocks.h"

namespace corvane {

// The slope of the block's next step, or -infinity when it has none to offer
// (frozen, or all passes taken).
float nextStepSlope(const CodeBlock* block);

// Links the next `count` blocks of the walk into a tree, numbering them from
// *nextIndex on, and returns its root (null for none).
CodeBlock* buildBlockSearchTree(TileBlockWalk* walk, uint64_t count, uint32_t* nextIndex);

// Recomputes the subtree bests on the path from the root to the block with
// `visitIndex`, after that block's next step changed.
void refreshBlockSearchPath(CodeBlock* root, uint32_t visitIndex);

// The block's own subtree best from its children and its next step.
void refreshBlockSearchNode(CodeBlock* node);

}  // namespace corvane
