/*
 * Lays out, builds, encodes and decodes tag trees. A tag tree is a grid of leaf values under
 * coarser levels of ceil-halved size, each parent holding the minimum of its up to four children.
 * Encoder and decoder walk one leaf's root-to-leaf path per call. Per-node state persists between
 * calls, so each raised threshold resumes where the previous call stopped.
 */
#include "core/tag_tree.h"

#include <cstring>

#include "core/packets/header_bits.h"

namespace corvane {

// A 5 by 3 grid gives 15, 6, 2 and 1 nodes: 24 nodes on 4 levels.
void tagTreeSize(uint32_t width, uint32_t height, uint32_t* levelCount, uint64_t* nodeCount) {
    uint32_t levels = 1;
    uint64_t nodes = uint64_t{width} * height;
    while (width > 1 || height > 1) {
        width = (width + 1) >> 1;
        height = (height + 1) >> 1;
        nodes += uint64_t{width} * height;
        ++levels;
    }
    *levelCount = levels;
    *nodeCount = nodes;
}

// Fills only the level records; tree->levels must already hold levelCount entries, and the node
// arrays are not touched.
void tagTreeLayOut(TagTree* tree, uint32_t width, uint32_t height) {
    uint64_t nodeCount;
    tagTreeSize(width, height, &tree->levelCount, &nodeCount);
    tree->width = width;
    tree->height = height;
    tree->nodeCount = static_cast<uint32_t>(nodeCount);
    uint32_t firstNode = 0;
    for (uint32_t level = 0; level < tree->levelCount; ++level) {
        TagTreeLevel* record = &tree->levels[level];
        record->width = width;
        record->height = height;
        record->nodeCount = width * height;
        record->firstNode = firstNode;
        firstNode += record->nodeCount;
        width = (width + 1) >> 1;
        height = (height + 1) >> 1;
    }
}

namespace {

// Node state: the top bit marks a value fully known, and the low 31 bits hold the lower bound
// established so far.
constexpr uint32_t kKnown = 0x80000000u;
constexpr uint32_t kLowMask = 0x7FFFFFFFu;

// Node indices from the root down to the leaf at (x, y).
uint32_t pathToLeaf(const TagTree* tree, uint32_t x, uint32_t y, uint32_t* path) {
    uint32_t length = 0;
    for (uint32_t level = tree->levelCount; level-- > 0;) {
        const TagTreeLevel* record = &tree->levels[level];
        path[length++] = record->firstNode + (y >> level) * record->width + (x >> level);
    }
    return length;
}

}  // namespace

void tagTreeReset(TagTree* tree) {
    if (tree->nodes) std::memset(tree->nodes, 0, uint64_t{tree->nodeCount} * sizeof(uint32_t));
}

int tagTreeDecode(TagTree* tree, HeaderBitReader* reader, uint32_t x, uint32_t y, uint32_t threshold, int endBit,
                  uint32_t* value) {
    uint32_t path[kMaxTagTreeLevels];
    uint32_t length = pathToLeaf(tree, x, y, path);
    uint32_t low = 0;
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t node = tree->nodes[path[i]];
        bool known = (node & kKnown) != 0;
        uint32_t nodeLow = node & kLowMask;
        // A node's value is never below its parent's, so its bound starts at the parent's value.
        if (nodeLow < low) nodeLow = low;
        while (!known && nodeLow < threshold) {
            int bit = readHeaderBit(reader);
            // Past the end of the header, the caller's endBit is taken as every further bit.
            if (bit < 0) bit = endBit;
            if (bit) {
                known = true;
            } else if (nodeLow < kLowMask) {
                ++nodeLow;
            } else {
                break;
            }
        }
        tree->nodes[path[i]] = nodeLow | (known ? kKnown : 0);
        // With threshold 1 and root bound 0, a 1 bit fixes the value at 0 and the walk goes on. A
        // 0 bit raises the bound to 1, leaves the node unknown and returns 0. A later call with
        // threshold 2 resumes from bound 1.
        if (!known) return 0;
        low = nodeLow;
    }
    *value = low;
    return low < threshold ? 1 : 0;
}

void tagTreeBuild(TagTree* tree) {
    for (uint32_t level = 1; level < tree->levelCount; ++level) {
        const TagTreeLevel* below = &tree->levels[level - 1];
        const TagTreeLevel* record = &tree->levels[level];
        for (uint32_t j = 0; j < record->height; ++j) {
            for (uint32_t i = 0; i < record->width; ++i) {
                uint32_t minimum = UINT32_MAX;
                for (uint32_t dj = 0; dj < 2 && 2 * j + dj < below->height; ++dj) {
                    for (uint32_t di = 0; di < 2 && 2 * i + di < below->width; ++di) {
                        uint32_t child = tree->values[below->firstNode + (2 * j + dj) * below->width + 2 * i + di];
                        if (child < minimum) minimum = child;
                    }
                }
                tree->values[record->firstNode + j * record->width + i] = minimum;
            }
        }
    }
    // Leaf values must be filled before the call; the coding state is cleared so encoding starts
    // from the root.
    tagTreeReset(tree);
}

void tagTreeEncode(TagTree* tree, HeaderBitWriter* writer, uint32_t x, uint32_t y, uint32_t threshold) {
    uint32_t path[kMaxTagTreeLevels];
    uint32_t length = pathToLeaf(tree, x, y, path);
    uint32_t low = 0;
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t node = tree->nodes[path[i]];
        bool known = (node & kKnown) != 0;
        uint32_t nodeLow = node & kLowMask;
        if (nodeLow < low) nodeLow = low;
        uint32_t target = tree->values[path[i]];
        // Writes a 0 for each step the bound rises and a single 1 once it reaches the node's
        // value, never at or past the threshold. No early return is needed: a child starts at its
        // parent's bound, so below a node stopped at the threshold nothing is written.
        while (nodeLow < threshold) {
            if (nodeLow >= target) {
                if (!known) {
                    writeHeaderBit(writer, 1);
                    known = true;
                }
                break;
            }
            writeHeaderBit(writer, 0);
            ++nodeLow;
        }
        tree->nodes[path[i]] = nodeLow | (known ? kKnown : 0);
        low = nodeLow;
    }
}

}  // namespace corvane
