// The encoder's block feeders: finished coefficient rows of a tile-component
// arrive from the forward wavelet in the interleaved layout; each band takes
// its samples, quantizes them into the bordered column-major buffers of one
// row of code-blocks, and codes every block of that row as soon as its last
// row has arrived, so a band never holds more than one row of blocks.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"
#include "core/tile_component.h"
#include "entropy/code_block_byte_pool.h"
#include "entropy/code_block_layout.h"
#include "entropy/context_tables.h"
#include "signal/quantization.h"

namespace corvane {

// What coding a block needs beyond the block itself, shared by every feeder of
// a tile: the context tables, the working arrays, the coder's output, the byte
// pool, and an arena for the blocks' pass records, which live until the
// tile's packets are written.
struct BlockCodingResources {
    const Tier1ContextTables* tables;
    CodeBlockScratch scratch;
    uint8_t* output;
    uint32_t outputCapacity;
    CodeBlockBytePool* pool;
    uint32_t* recordArena;
    uint64_t recordWordsLeft;
    bool rateControlled;  // slopes are computed as soon as a block is coded
};

// One code-block of the current row of a band, with its buffer.
struct BlockSlot {
    CodeBlock* block;
    uint32_t* words;       // (width + 2) x (height + 2), column by column
    uint32_t accumulator;         // OR of every quantized magnitude
    uint32_t shiftedAccumulator;  // the same after the region-of-interest shift
};

struct BandFeeder {
    uint32_t resolution;
    uint32_t orientation;  // kBandLl ... kBandHh
    uint32_t level;        // the band's decomposition level (NL for LL)
    uint32_t xOffset;      // where the band's samples fall within 2^level
    uint32_t yOffset;
    uint32_t x0, y0, x1, y1;  // band bounds
    uint32_t rowStart, rowEnd;  // band rows of the current row of blocks
    uint32_t bitPlanes;    // Mb of the band
    float stepScale;
    float distortionWeight;
    uint32_t slotCapacity;
    uint32_t slotCount;
    BlockSlot* slots;
    uint32_t* words;       // buffers of the current row of blocks
    uint64_t wordCapacity;
};

struct ComponentFeeder {
    TileComponent* component;
    uint32_t bandCount;
    BandFeeder* bands;       // indexed as the component's exponents
    uint32_t roiShift;
    RegionOfInterest region;
    uint32_t roiOriginX, roiOriginY;  // added to plane positions for the region test
    BlockCodingResources* resources;
    int32_t status;          // first failure of a sink call
};

// Lays out a feeder for the component: sizing when the cursor has no base,
// placing and setting up over an allocated block. The component's partition
// and its band steps must exist.
void componentFeederLayOut(LayoutCursor* cursor, ComponentFeeder* feeder, TileComponent* component);

// Words of pass records (lengths and distortions) that the component's blocks
// can need at most.
uint64_t componentFeederRecordWords(const TileComponent* component, uint32_t roiShift);

// The largest width, height and coded planes of the component's blocks, for
// sizing the shared resources.
void componentFeederBlockBounds(const TileComponent* component, uint32_t roiShift, uint32_t* width,
                                uint32_t* height, uint32_t* planes);

// Sink of the forward wavelet: `rows` holds `rowCount` rows of the
// tile-component's width, `rowStride` values apart, from row `firstRow`
// (relative to the component's top); int32 values when the component is
// reversible, float otherwise. Returns 0 or the first failure.
int32_t componentFeederRows(void* feeder, const void* rows, uint64_t rowStride, uint32_t firstRow,
                            uint32_t rowCount);

}  // namespace corvane
