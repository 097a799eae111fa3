/*
 * Lays out a tile-component's partition of resolutions, precincts, band parts, code-blocks, tag
 * trees, per-layer arrays and header buffers by drawing every array from one LayoutCursor in a
 * fixed order. Each record is computed into a local and copied into its array only when
 * layoutArray returned one, so the same walk serves a sizing pass that only advances the cursor
 * and a placing pass over the allocated block. Once the cursor reports it is exceeded, the loops
 * stop early. The two style functions pack and unpack the code-block style switches as bits.
 */
#include "core/tile_component.h"

namespace corvane {
namespace {

// State shared by the helpers while walking one tile-component.
struct PartitionWalk {
    LayoutCursor* cursor;
    const TileComponent* component;
    uint32_t layers;
};

// Both the coding state and the encoder's values get nodeCount entries; the levels are filled only
// when all three arrays were placed.
void layOutTagTree(PartitionWalk* walk, TagTree* tree, uint32_t width, uint32_t height) {
    uint32_t levelCount;
    uint64_t nodeCount;
    tagTreeSize(width, height, &levelCount, &nodeCount);
    tree->levels = layoutArray<TagTreeLevel>(walk->cursor, levelCount);
    tree->nodes = layoutArray<uint32_t>(walk->cursor, nodeCount);
    tree->values = layoutArray<uint32_t>(walk->cursor, nodeCount);
    if (tree->levels && tree->nodes && tree->values) tagTreeLayOut(tree, width, height);
}

// Places the code-blocks of one band part, each with its per-layer arrays and
// segment lengths in one shared array.
void layOutCodeBlocks(PartitionWalk* walk, const Resolution* resolution, PrecinctBand* part) {
    // Computed in 64 bits so the product of two 32-bit counts cannot wrap.
    uint64_t blockCount = uint64_t{part->blocksAcross} * part->blocksDown;
    // The inclusion and zero bit-plane trees each have one leaf per code-block of the part.
    layOutTagTree(walk, &part->inclusion, part->blocksAcross, part->blocksDown);
    layOutTagTree(walk, &part->zeroBitPlanes, part->blocksAcross, part->blocksDown);
    part->codeBlocks = layoutArray<CodeBlock>(walk->cursor, blockCount);
    // Each block gets four per-layer arrays and its segment lengths; e.g. 3 layers give 12 plus
    // kCodeBlockSegmentCapacity words, with the layer arrays at 0, 3, 6 and 9 and the segment
    // lengths at 12.
    uint64_t wordsPerBlock = 4 * uint64_t{walk->layers} + kCodeBlockSegmentCapacity;
    // Pushing the offset past the limit makes layoutExceeded report the failure to every enclosing
    // loop, both when the cursor is already over and when blockCount times wordsPerBlock would
    // overflow 64 bits.
    if (layoutExceeded(walk->cursor) || wordsPerBlock > UINT64_MAX / (blockCount ? blockCount : 1)) {
        walk->cursor->offset = walk->cursor->limit + 1;
        return;
    }
    uint32_t* words = layoutArray<uint32_t>(walk->cursor, blockCount * wordsPerBlock);
    // The sizing pass stops here after counting the words.
    if (!part->codeBlocks || !words) return;
    for (uint32_t j = 0; j < part->blocksDown; ++j) {
        for (uint32_t i = 0; i < part->blocksAcross; ++i) {
            // Blocks are stored in raster order over the part's block grid.
            CodeBlock* block = &part->codeBlocks[uint64_t{j} * part->blocksAcross + i];
            codeBlockLayOut(block, &part->blockGrid, &part->clipped, resolution->xcb, resolution->ycb, i, j);
            block->layerPasses = words;
            block->layerBytes = words + walk->layers;
            block->layerStreamOffsets = words + 2 * walk->layers;
            block->layerBufferPositions = words + 3 * walk->layers;
            block->segmentLengths = words + 4 * walk->layers;
            words += wordsPerBlock;
        }
    }
}

void layOutPrecinct(PartitionWalk* walk, const Resolution* resolution, uint32_t r, Precinct* precinct) {
    precinct->bands = layoutArray<PrecinctBand>(walk->cursor, resolution->bandCount);
    uint64_t codeBlockCount = 0;
    for (uint32_t b = 0; b < resolution->bandCount && !layoutExceeded(walk->cursor); ++b) {
        PrecinctBand part;
        // Band indices of resolution r begin at firstBandOf(r).
        computePrecinctBand(resolution, r, precinct, firstBandOf(r) + static_cast<int>(b), &part);
        // A part with no code-blocks gets no trees or blocks.
        if (part.blocksAcross && part.blocksDown) layOutCodeBlocks(walk, resolution, &part);
        codeBlockCount += uint64_t{part.blocksAcross} * part.blocksDown;
        if (precinct->bands) precinct->bands[b] = part;
    }
    precinct->codeBlockCount = static_cast<uint32_t>(codeBlockCount);
    // One header buffer and one read entry per layer; the work area is sized from the precinct's
    // code-block count and only the first header buffer is pointed at it.
    precinct->headerBuffers = layoutArray<PacketHeaderBuffer>(walk->cursor, walk->layers);
    precinct->layerRead = layoutArray<uint32_t>(walk->cursor, walk->layers);
    uint64_t workBytes = precinctHeaderBufferBytes(codeBlockCount);
    unsigned char* work = layoutArray<unsigned char>(walk->cursor, workBytes);
    if (precinct->headerBuffers && work) {
        precinct->headerBuffers[0].data = work;
        precinct->headerBuffers[0].size = static_cast<uint32_t>(workBytes);
    }
}

}  // namespace

Resolution* tileComponentLayOutPartition(LayoutCursor* cursor, const TileComponent* component, uint32_t layers) {
    PartitionWalk walk{cursor, component, layers};
    // One resolution per decomposition level plus the lowest one.
    Resolution* resolutions = layoutArray<Resolution>(cursor, uint64_t{component->levels} + 1);
    for (uint32_t r = 0; r <= component->levels && !layoutExceeded(cursor); ++r) {
        uint8_t exponents = component->precinctExponents[r];
        Resolution resolution;
        // Low nibble PPx, high nibble PPy; e.g. 0x54 gives PPx 4 and PPy 5.
        computeResolution(component, r, exponents & 0x0F, exponents >> 4, &resolution);
        uint64_t precinctCount = uint64_t{resolution.precinctsAcross} * resolution.precinctsDown;
        resolution.precincts = layoutArray<Precinct>(cursor, precinctCount);
        for (uint32_t j = 0; j < resolution.precinctsDown && !layoutExceeded(cursor); ++j) {
            for (uint32_t i = 0; i < resolution.precinctsAcross && !layoutExceeded(cursor); ++i) {
                Precinct precinct;
                computePrecinct(&resolution, i, j, &precinct);
                layOutPrecinct(&walk, &resolution, r, &precinct);
                // Precincts are stored in raster order.
                if (resolution.precincts) resolution.precincts[uint64_t{j} * resolution.precinctsAcross + i] = precinct;
            }
        }
        if (resolutions) resolutions[r] = resolution;
    }
    return resolutions;
}

// Bit 0 bypass up to bit 5 segmentation symbols; e.g. bypass with terminate-each-pass gives 0x05.
uint8_t codeBlockStyleBits(const CodeBlockStyle* style) {
    return static_cast<uint8_t>(style->bypass | style->reset << 1 | style->terminateEachPass << 2 |
                                style->verticallyCausal << 3 | style->predictableTermination << 4 |
                                style->segmentationSymbols << 5);
}

// The inverse of codeBlockStyleBits; bits above bit 5 are ignored.
CodeBlockStyle codeBlockStyleFromBits(uint32_t bits) {
    CodeBlockStyle style;
    style.bypass = bits & 1;
    style.reset = (bits >> 1) & 1;
    style.terminateEachPass = (bits >> 2) & 1;
    style.verticallyCausal = (bits >> 3) & 1;
    style.predictableTermination = (bits >> 4) & 1;
    style.segmentationSymbols = (bits >> 5) & 1;
    return style;
}

}  // namespace corvane
