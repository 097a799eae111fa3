/*
 * Places one code-block on its band part's grid: its whole 2^xcb by 2^ycb cell, and that cell cut
 * to the band part.
 */
#include "core/code_block.h"

#include "core/grid_arithmetic.h"

namespace corvane {

void codeBlockLayOut(CodeBlock* block, const CodeBlockBox* grid, const CodeBlockBox* bandPart, uint32_t xcb,
                     uint32_t ycb, uint32_t i, uint32_t j) {
    // The sums are 64-bit so they cannot wrap before clampToU32. With grid x0 0, xcb 6 and i 3,
    // the cell spans 192 to 256, and a band part ending at 220 clips it to width 28.
    uint64_t x0 = grid->x0 + (uint64_t{i} << xcb);
    uint64_t y0 = grid->y0 + (uint64_t{j} << ycb);
    block->lblock = 3;
    block->passesIncluded = 0;
    block->bytesIncluded = 0;
    block->unclipped = {clampToU32(x0), clampToU32(y0), clampToU32(x0 + (uint64_t{1} << xcb)),
                        clampToU32(y0 + (uint64_t{1} << ycb))};
    block->clipped = {maxU32(block->unclipped.x0, bandPart->x0), maxU32(block->unclipped.y0, bandPart->y0),
                      minU32(block->unclipped.x1, bandPart->x1), minU32(block->unclipped.y1, bandPart->y1)};
    block->width = block->clipped.x1 - block->clipped.x0;
    block->height = block->clipped.y1 - block->clipped.y0;
}

}  // namespace corvane
