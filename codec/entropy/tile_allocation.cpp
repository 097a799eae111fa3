// Filling a tile's budget steepest slope first, with every packet header byte
// counted by measuring the headers with the packet writer.
#include <cstdint>

#include "entropy/block_search_tree.h"
#include "entropy/rate_control.h"
#include "entropy/tile_blocks.h"

namespace corvane {
namespace {

struct Allocation {
    Tile* tile;
    uint32_t budget;
    uint32_t total;     // header and body bytes counted so far
    PacketWriting* measuring;
};

// The allocation moves past entries that are no truncation points, and counts
// them into the contribution once its length covers what they need; the
// contribution then holds every pass its bytes decode. An uncovered last
// entry stays for a step of its own.
void skipNonPoints(CodeBlock* block) {
    CodeBlockCoding* coding = &block->coding;
    while (coding->consumed < coding->passes) {
        uint32_t entry = coding->passes - 1 - coding->consumed;
        if (isTruncationPoint(coding->passSlopes[entry])) break;
        bool covered = block->layerPasses[0] > 0 && block->layerPasses[0] == coding->consumed &&
                       coding->passLengths[entry] <= coding->takenLength;
        if (!covered && entry == 0) break;
        if (covered) block->layerPasses[0] = coding->consumed + 1;
        ++coding->consumed;
    }
}

void startBlock(CodeBlock* block) {
    block->layerPasses[0] = 0;
    block->layerBytes[0] = 0;
    block->layerBufferPositions[0] = 0;
    block->coding.consumed = 0;
    block->coding.takenLength = 0;
    block->coding.started = 1;
    block->coding.frozen = 0;
    skipNonPoints(block);
}

uint32_t stepIncrement(const CodeBlock* block) {
    const CodeBlockCoding& coding = block->coding;
    return coding.passLengths[coding.passes - 1 - coding.consumed] - coding.takenLength;
}

Precinct* precinctOf(Tile* tile, const CodeBlock* block) {
    const CodeBlockCoding& coding = block->coding;
    return &tile->components[coding.component].resolutions[coding.resolution].precincts[coding.precinct];
}

int32_t measureHeader(Allocation* allocation, uint32_t component, uint32_t resolution, uint32_t precinct,
                      uint32_t* length) {
    PacketAddress address{component, resolution, precinct, 0};
    uint64_t bodyLength;
    int32_t measured = encodePacketHeader(allocation->measuring, &address, &bodyLength);
    if (measured < 0) return measured;
    *length = static_cast<uint32_t>(measured);
    return JP2_OK;
}

// Every block starts with nothing; every packet header is measured empty.
int32_t startAllocation(Allocation* allocation, uint32_t componentCount, uint64_t* blockCount) {
    Tile* tile = allocation->tile;
    TileBlockWalk walk = startTileBlockWalk(tile, componentCount);
    *blockCount = 0;
    for (CodeBlock* block = nextTileBlock(&walk); block; block = nextTileBlock(&walk)) {
        startBlock(block);
        ++*blockCount;
    }
    allocation->total = 0;
    for (uint32_t c = 0; c < componentCount; ++c) {
        TileComponent* component = &tile->components[c];
        for (uint32_t r = 0; r <= component->levels; ++r) {
            Resolution* resolution = &component->resolutions[r];
            uint64_t precincts = uint64_t{resolution->precinctsAcross} * resolution->precinctsDown;
            for (uint64_t p = 0; p < precincts; ++p) {
                uint32_t length;
                int32_t status = measureHeader(allocation, c, r, static_cast<uint32_t>(p), &length);
                if (status != JP2_OK) return status;
                resolution->precincts[p].measuredHeaderLength = length;
                allocation->total += length;
            }
        }
    }
    return JP2_OK;
}

struct Scan {
    uint32_t total;
    uint32_t budget;
    double best;
    CodeBlock* candidate;
};

// One pass over the blocks in visiting order, entering only subtrees that hold
// a step steeper than the best so far: a steeper step that fits becomes the
// candidate, one that does not fit freezes its block.
void scanBlocks(CodeBlock* node, Scan* scan) {
    if (!node || !(static_cast<double>(node->coding.subtreeBestSlope) > scan->best)) return;
    scanBlocks(node->coding.earlier, scan);
    float slope = nextStepSlope(node);
    if (static_cast<double>(slope) > scan->best) {
        if (static_cast<uint32_t>(scan->total + stepIncrement(node)) <= scan->budget) {
            scan->candidate = node;
            scan->best = slope;
        } else {
            node->coding.frozen = 1;
        }
    }
    scanBlocks(node->coding.later, scan);
    refreshBlockSearchNode(node);
}

// Takes the block's next step; it stands when the re-measured packet header
// still leaves the total within the budget, else the block is frozen.
int32_t takeStep(Allocation* allocation, CodeBlock* block) {
    CodeBlockCoding* coding = &block->coding;
    Precinct* precinct = precinctOf(allocation->tile, block);
    uint32_t oldPasses = block->layerPasses[0];
    uint32_t oldBytes = block->layerBytes[0];
    uint32_t oldConsumed = coding->consumed;
    uint32_t oldTakenLength = coding->takenLength;
    uint32_t oldTotal = allocation->total;

    allocation->total += stepIncrement(block);
    coding->takenLength = coding->passLengths[coding->passes - 1 - coding->consumed];
    block->layerBytes[0] = coding->takenLength < coding->codedLength ? coding->takenLength : coding->codedLength;
    block->layerPasses[0] = ++coding->consumed;
    skipNonPoints(block);

    uint32_t header;
    int32_t status = measureHeader(allocation, coding->component, coding->resolution, coding->precinct, &header);
    if (status != JP2_OK) return status;
    uint32_t total = allocation->total - precinct->measuredHeaderLength + header;
    if (total <= allocation->budget) {
        allocation->total = total;
        precinct->measuredHeaderLength = header;
        return JP2_OK;
    }
    block->layerPasses[0] = oldPasses;
    block->layerBytes[0] = oldBytes;
    coding->consumed = oldConsumed;
    coding->takenLength = oldTakenLength;
    allocation->total = oldTotal;
    coding->frozen = 1;
    return JP2_OK;
}

}  // namespace

int32_t allocateTile(ImageGeometry* geometry, uint32_t tileIndex, uint32_t* tileBudgets, PacketWriting* measuring) {
    Allocation allocation{&geometry->tiles[tileIndex], tileBudgets[tileIndex], 0, measuring};
    uint64_t blockCount;
    int32_t status = startAllocation(&allocation, allocation.tile->componentCount, &blockCount);
    if (status != JP2_OK) return status;
    TileBlockWalk walk = startTileBlockWalk(allocation.tile, allocation.tile->componentCount);
    uint32_t nextIndex = 0;
    CodeBlock* root = buildBlockSearchTree(&walk, blockCount, &nextIndex);
    for (;;) {
        Scan scan{allocation.total, allocation.budget, -1.0, nullptr};
        scanBlocks(root, &scan);
        if (!scan.candidate) break;
        status = takeStep(&allocation, scan.candidate);
        if (status != JP2_OK) return status;
        refreshBlockSearchPath(root, scan.candidate->coding.visitIndex);
    }
    if (tileIndex + 1 < geometry->tileCount && allocation.budget > allocation.total) {
        uint64_t next = uint64_t{tileBudgets[tileIndex + 1]} + (allocation.budget - allocation.total);
        tileBudgets[tileIndex + 1] = next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
    }
    return JP2_OK;
}

void includeAllPasses(Tile* tile) {
    TileBlockWalk walk = startTileBlockWalk(tile, tile->componentCount);
    for (CodeBlock* block = nextTileBlock(&walk); block; block = nextTileBlock(&walk)) {
        bool coded = block->coding.codedLength > 0;
        block->layerPasses[0] = coded ? block->coding.passes : 0;
        block->layerBytes[0] = coded ? block->coding.codedLength : 0;
        block->layerBufferPositions[0] = 0;
    }
}

}  // namespace corvane
