// What decoding one tile needs beyond the records: the tile's code-block bytes,
// and per component the coefficient plane the transforms work in.
#pragma once

#include <cstdint>

#include "core/decoder/decoder_instance.h"
#include "entropy/code_block_layout.h"

namespace corvane {

struct ComponentPlane {
    CodecBlock block;    // the plane, then the synthesis scratch
    int32_t* integers;   // reversible, or no decomposition levels
    float* floats;       // irreversible with decomposition levels
    void* scratch;
};

// Shared by every tile of one image: the tier-1 scratch sized for the largest
// code-block, and the block it decodes into.
struct BlockDecodingScratch {
    CodecBlock block;
    CodeBlockScratch scratch;
    uint32_t* output;
    uint64_t outputWords;
};

struct TileWork {
    CodecBlock bytes;             // every code-block's contributions, block after block
    ComponentPlane* planes;       // one per component
    CodecBlock planeRecords;
};

int tileWorkAllocate(DecoderInstance* decoder, TileWork* work);
// Releases whatever the work holds; returns the first failing release.
int tileWorkRelease(DecoderInstance* decoder, TileWork* work);

// Reads the tile's code-block bytes into one buffer, each block's contributions
// contiguous and in layer order.
int gatherTileBytes(DecoderInstance* decoder, Tile* tile, TileWork* work);

// Decodes every code-block of every component into its plane and runs the
// inverse wavelet transform.
int reconstructTile(DecoderInstance* decoder, Tile* tile, TileWork* work, BlockDecodingScratch* scratch);

int blockScratchAllocate(DecoderInstance* decoder, BlockDecodingScratch* scratch);

// Turns the tile's planes into output lines and hands them to the write callback.
int deliverTile(DecoderInstance* decoder, Tile* tile, TileWork* work);

}  // namespace corvane
