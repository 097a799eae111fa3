#include "entropy/block_search_tree.h"

#include <cmath>

namespace corvane {
namespace {

// A balanced tree over fewer than 2^32 blocks is never deeper than this.
constexpr int kMaxTreeDepth = 64;

float subtreeBest(const CodeBlock* node) {
    return node ? node->coding.subtreeBestSlope : -INFINITY;
}

}  // namespace

float nextStepSlope(const CodeBlock* block) {
    const CodeBlockCoding& coding = block->coding;
    if (coding.frozen || coding.consumed >= coding.passes) return -INFINITY;
    // Only the last entry can be reached with a NaN slope: a step of no
    // bytes and no distortion, taken like any other step of slope 0.
    float slope = coding.passSlopes[coding.passes - 1 - coding.consumed];
    return std::isnan(slope) ? 0.0f : slope;
}

void refreshBlockSearchNode(CodeBlock* node) {
    float best = nextStepSlope(node);
    float earlier = subtreeBest(node->coding.earlier);
    float later = subtreeBest(node->coding.later);
    if (earlier > best) best = earlier;
    if (later > best) best = later;
    node->coding.subtreeBestSlope = best;
}

CodeBlock* buildBlockSearchTree(TileBlockWalk* walk, uint64_t count, uint32_t* nextIndex) {
    if (count == 0) return nullptr;
    uint64_t earlierCount = count / 2;
    CodeBlock* earlier = buildBlockSearchTree(walk, earlierCount, nextIndex);
    CodeBlock* node = nextTileBlock(walk);
    node->coding.component = walk->component;
    node->coding.resolution = walk->resolution;
    node->coding.precinct = walk->precinct;
    node->coding.visitIndex = (*nextIndex)++;
    node->coding.earlier = earlier;
    node->coding.later = buildBlockSearchTree(walk, count - earlierCount - 1, nextIndex);
    refreshBlockSearchNode(node);
    return node;
}

void refreshBlockSearchPath(CodeBlock* root, uint32_t visitIndex) {
    CodeBlock* path[kMaxTreeDepth];
    int depth = 0;
    for (CodeBlock* node = root; node && depth < kMaxTreeDepth;) {
        path[depth++] = node;
        if (visitIndex == node->coding.visitIndex) break;
        node = visitIndex < node->coding.visitIndex ? node->coding.earlier : node->coding.later;
    }
    while (depth > 0) refreshBlockSearchNode(path[--depth]);
}

}  // namespace corvane
