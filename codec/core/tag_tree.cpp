#include "core/tag_tree.h"

namespace corvane {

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

}  // namespace corvane
