// From code-block bytes to reconstructed tile-component planes: tier-1
// decoding, dequantisation into the interleaved plane, inverse wavelet transform.
#include "core/decoder/tile_work.h"
#include "entropy/code_block_decoder.h"
#include "signal/inverse_wavelet_53.h"
#include "signal/inverse_wavelet_97.h"
#include "signal/quantization.h"

namespace corvane {
namespace {

// Zero-coding table of each band: LL and LH share one, HL and HH have their own.
constexpr int kZeroCodingTableOfBand[4] = {kZeroCodingLlLh, kZeroCodingHl, kZeroCodingLlLh, kZeroCodingHh};

// A non-null data pointer for code-blocks that have no buffer, which happens when the tile has no
// bytes at all.
const uint8_t kNoBytes[1] = {0};

// Irreversible components with no decomposition levels use an integer plane and are dequantized
// through the truncating path.
bool usesFloatPlane(const TileComponent* component) {
    return !component->reversible && component->levels > 0;
}

// One block holds the samples, then the synthesis scratch, both counted in 4-byte words; a 64x64
// plane with S scratch words takes (4096 + S) * 4 bytes, and scratch begins right after sample
// 4095.
int allocatePlane(DecoderInstance* decoder, const TileComponent* component, ComponentPlane* plane) {
    uint64_t samples = uint64_t{component->width} * component->height;
    uint64_t scratchWords = usesFloatPlane(component)
                                ? inverseWavelet97ScratchFloats(component->width, component->height, component->levels)
                                : inverseWavelet53ScratchWords(component->width, component->height, component->levels);
    int status = allocateBlock(&decoder->memory, (samples + scratchWords) * 4, &plane->block);
    if (status != JP2_OK) return status;
    if (usesFloatPlane(component)) {
        plane->floats = reinterpret_cast<float*>(plane->block.data);
        plane->scratch = plane->floats + samples;
    } else {
        plane->integers = reinterpret_cast<int32_t*>(plane->block.data);
        plane->scratch = plane->integers + samples;
    }
    return JP2_OK;
}

struct BlockPlacement {
    uint64_t offset;      // of the block's first coefficient in the plane
    uint64_t columnStep;
    uint64_t rowStep;
};

// Where a band's coefficient (u, v) sits in the interleaved plane: the position
// its sample takes after synthesis.
BlockPlacement placeBlock(const TileComponent* component, uint32_t r, int band, const CodeBlock* block) {
    // The level gives the sample spacing in the plane. With 3 levels, r 0 and r 1 map to level 3,
    // r 2 to level 2 and r 3 to level 1.
    uint32_t level = r == 0 ? component->levels : component->levels - r + 1;
    uint64_t half = level == 0 ? 0 : uint64_t{1} << (level - 1);
    // Bit 0 of the band number shifts x by half a step and bit 1 shifts y. Example: level 2, band
    // 1, clipped.x0 5 and tcx0 16 give x = 20 + 2 - 16 = 6 and step 4.
    uint64_t x = (uint64_t{block->clipped.x0} << level) + (band & 1 ? half : 0) - component->tcx0;
    uint64_t y = (uint64_t{block->clipped.y0} << level) + (band & 2 ? half : 0) - component->tcy0;
    uint64_t step = uint64_t{1} << level;
    // The offset is into the row-major plane, so moving down one band row skips step whole plane
    // rows.
    return BlockPlacement{y * component->width + x, step, step * component->width};
}

int decodeBlock(DecoderInstance* decoder, const TileComponent* component, const PrecinctBand* part, int band,
                const CodeBlock* block, BlockDecodingScratch* scratch) {
    const Tier1ContextTables* tables = decoder->geometry->contextTables;
    CodeBlockDecoding decoding;
    decoding.width = block->width;
    decoding.height = block->height;
    // Under a region shift s a block codes up to Mb + s planes, so its zero
    // planes may exceed Mb by up to s; beyond that the block is malformed.
    const int64_t planes = int64_t{part->bitPlanes} - int64_t{block->zeroBitPlanes};
    decoding.magnitudePlanes = planes + component->roiShift < 0 ? -1 - int32_t{component->roiShift}
                                                                : static_cast<int32_t>(planes);
    decoding.passes = block->passesIncluded;
    decoding.zeroCodingTable = tables->zeroCoding[kZeroCodingTableOfBand[band]];
    decoding.signTable = tables->sign;
    decoding.data = block->data ? block->data : kNoBytes;
    decoding.dataLength = block->bytesIncluded;
    decoding.segmentLengths = block->segmentLengths;
    decoding.segmentCount = block->segmentCount;
    decoding.style = component->style;
    decoding.reconstruction = component->reversible ? kReconstructReversible : kReconstructIrreversible;
    decoding.roiShift = component->roiShift;
    // Every block decodes into the shared scratch->output, so its result must be dequantized
    // before the next block is decoded.
    return decodeCodeBlock(&decoding, &scratch->scratch, scratch->output, scratch->outputWords);
}

void dequantizeInto(const TileComponent* component, ComponentPlane* plane, const PrecinctBand* part,
                    const BlockPlacement* place, const CodeBlock* block, const uint32_t* words) {
    // Float planes take the irreversible path, reversible integer planes the exact one, and
    // irreversible planes without levels the truncating one.
    if (plane->floats) {
        dequantizeBlockIrreversible(words, block->width, block->height, part->stepScale, plane->floats + place->offset,
                                    place->columnStep, place->rowStep);
    } else if (component->reversible) {
        dequantizeBlockReversible(words, block->width, block->height, plane->integers + place->offset,
                                  place->columnStep, place->rowStep);
    } else {
        dequantizeBlockTruncated(words, block->width, block->height, part->stepScale,
                                 plane->integers + place->offset, place->columnStep, place->rowStep);
    }
}

int reconstructComponent(DecoderInstance* decoder, TileComponent* component, ComponentPlane* plane,
                         BlockDecodingScratch* scratch) {
    int status = allocatePlane(decoder, component, plane);
    if (status != JP2_OK) return status;
    setUpDecoderSteps(component);
    for (uint32_t r = 0; r <= component->levels; ++r) {
        Resolution* resolution = &component->resolutions[r];
        uint64_t precincts = uint64_t{resolution->precinctsAcross} * resolution->precinctsDown;
        for (uint64_t p = 0; p < precincts; ++p) {
            for (uint32_t b = 0; b < resolution->bandCount; ++b) {
                const PrecinctBand* part = &resolution->precincts[p].bands[b];
                int band = firstBandOf(r) + static_cast<int>(b);
                uint64_t blocks = uint64_t{part->blocksAcross} * part->blocksDown;
                for (uint64_t k = 0; k < blocks; ++k) {
                    const CodeBlock* block = &part->codeBlocks[k];
                    // Blocks with no included passes or no area are skipped without decoding or
                    // dequantizing.
                    if (block->passesIncluded == 0 || block->width == 0 || block->height == 0) continue;
                    if ((status = decodeBlock(decoder, component, part, band, block, scratch)) != JP2_OK)
                        return status;
                    BlockPlacement place = placeBlock(component, r, band, block);
                    dequantizeInto(component, plane, part, &place, block, scratch->output);
                }
            }
        }
    }
    // With no levels, the dequantized plane already holds the samples, so there is no synthesis.
    if (component->levels == 0) return JP2_OK;
    if (plane->floats) {
        inverseWavelet97(plane->floats, component->width, component->height, component->tcx0, component->tcy0,
                         component->levels, static_cast<float*>(plane->scratch));
    } else {
        inverseWavelet53(plane->integers, component->width, component->height, component->tcx0, component->tcy0,
                         component->levels, static_cast<int32_t*>(plane->scratch));
    }
    return JP2_OK;
}

}  // namespace

int blockScratchAllocate(DecoderInstance* decoder, BlockDecodingScratch* scratch) {
    *scratch = BlockDecodingScratch{};
    const ImageGeometry* geometry = decoder->geometry;
    uint64_t scratchBytes = 0, outputWords = 0;
    // Scans every tile-component for the largest nominal code-block, 1 << xcb by 1 << ycb, so one
    // scratch serves the whole image.
    for (uint32_t t = 0; t < geometry->tileCount; ++t) {
        for (uint32_t c = 0; c < geometry->csiz; ++c) {
            const TileComponent* component = &geometry->tiles[t].components[c];
            uint32_t width = 1u << component->xcb, height = 1u << component->ycb;
            uint64_t bytes = codeBlockScratchBytes(width, height);
            if (bytes > scratchBytes) scratchBytes = bytes;
            if (codeBlockWords(width, height) > outputWords) outputWords = codeBlockWords(width, height);
        }
    }
    // The output part is rounded up to a multiple of 16 bytes, so the tier-1 scratch after it
    // starts on a 16-byte boundary within the block; 1025 words give 4100 bytes, rounded to 4112.
    uint64_t outputBytes = (outputWords * sizeof(uint32_t) + 15) & ~uint64_t{15};
    int status = allocateBlock(&decoder->memory, outputBytes + scratchBytes, &scratch->block);
    if (status != JP2_OK) return status;
    scratch->output = reinterpret_cast<uint32_t*>(scratch->block.data);
    scratch->outputWords = outputWords;
    placeCodeBlockScratch(&scratch->scratch, scratch->block.data + outputBytes, scratchBytes);
    return JP2_OK;
}

int reconstructTile(DecoderInstance* decoder, Tile* tile, TileWork* work, BlockDecodingScratch* scratch) {
    // Stops at the first failing component; planes already allocated stay in the work for
    // tileWorkRelease to free.
    for (uint32_t c = 0; c < decoder->geometry->csiz; ++c) {
        int status = reconstructComponent(decoder, &tile->components[c], &work->planes[c], scratch);
        if (status != JP2_OK) return status;
    }
    return JP2_OK;
}

}  // namespace corvane
