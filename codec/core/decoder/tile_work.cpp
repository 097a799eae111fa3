/*
 * Gathers a tile's code-block bytes and manages the memory used while decoding one tile.
 * tileWorkAllocate makes one plane record per component, reconstruction later fills the planes,
 * and tileWorkRelease frees planes, records and bytes. gatherTileBytes allocates a single buffer
 * of the tile's byte total and walks resolutions outermost, then components, precincts, bands and
 * blocks. It points each block at its place and reads each layer's contribution there, merging
 * reads that continue both in the stream and in the buffer.
 */
#include "core/decoder/tile_work.h"

namespace corvane {
namespace {

// Stream reads of neighbouring contributions are merged: in most progressions a
// packet's blocks follow each other in the stream as they do in the buffer.
struct PendingRead {
    uint64_t streamOffset;
    uint8_t* destination;
    uint64_t length;
};

// Issues the pending read if there is one and empties it even when the read fails.
int flushRead(StreamReader* reader, PendingRead* pending) {
    if (pending->length == 0) return JP2_OK;
    int status = readBytes(reader, pending->streamOffset, pending->destination, pending->length);
    pending->length = 0;
    return status;
}

int queueRead(StreamReader* reader, PendingRead* pending, uint64_t offset, uint8_t* destination, uint32_t length) {
    // Merges only when contiguous on both sides: pending offset 1000 with length 50 at buf+0,
    // followed by offset 1050 at buf+50, becomes one read of 50 + length bytes.
    if (pending->length && pending->streamOffset + pending->length == offset &&
        pending->destination + pending->length == destination) {
        pending->length += length;
        return JP2_OK;
    }
    int status = flushRead(reader, pending);
    *pending = PendingRead{offset, destination, length};
    return status;
}

}  // namespace

int tileWorkAllocate(DecoderInstance* decoder, TileWork* work) {
    *work = TileWork{};
    uint32_t components = decoder->geometry->csiz;
    int status = allocateBlock(&decoder->memory, uint64_t{components} * sizeof(ComponentPlane), &work->planeRecords);
    if (status != JP2_OK) return status;
    work->planes = reinterpret_cast<ComponentPlane*>(work->planeRecords.data);
    return JP2_OK;
}

int tileWorkRelease(DecoderInstance* decoder, TileWork* work) {
    int status = JP2_OK;
    // Skips planes that were never allocated and keeps releasing after a failure, reporting only
    // the first error.
    for (uint32_t c = 0; work->planes && c < decoder->geometry->csiz; ++c) {
        if (!work->planes[c].block.raw) continue;
        int released = releaseBlock(&decoder->memory, &work->planes[c].block);
        if (status == JP2_OK) status = released;
    }
    work->planes = nullptr;
    if (work->planeRecords.raw) {
        int released = releaseBlock(&decoder->memory, &work->planeRecords);
        if (status == JP2_OK) status = released;
    }
    if (work->bytes.raw) {
        int released = releaseBlock(&decoder->memory, &work->bytes);
        if (status == JP2_OK) status = released;
    }
    return status;
}

int gatherTileBytes(DecoderInstance* decoder, Tile* tile, TileWork* work) {
    ImageGeometry* geometry = decoder->geometry;
    // With a byte total of 0, nothing is allocated and every block's data stays null, which
    // decodeBlock replaces with kNoBytes.
    if (tile->byteTotal) {
        int status = allocateBlock(&decoder->memory, tile->byteTotal, &work->bytes);
        if (status != JP2_OK) return status;
    }
    uint8_t* next = work->bytes.data;
    PendingRead pending{0, nullptr, 0};
    uint32_t levels = 0;
    for (uint32_t c = 0; c < geometry->csiz; ++c)
        if (tile->components[c].levels > levels) levels = tile->components[c].levels;
    for (uint32_t r = 0; r <= levels; ++r) {
        for (uint32_t c = 0; c < geometry->csiz; ++c) {
            TileComponent* component = &tile->components[c];
            if (r > component->levels) continue;
            Resolution* resolution = &component->resolutions[r];
            uint64_t precincts = uint64_t{resolution->precinctsAcross} * resolution->precinctsDown;
            for (uint64_t p = 0; p < precincts; ++p) {
                Precinct* precinct = &resolution->precincts[p];
                for (uint32_t b = 0; b < resolution->bandCount; ++b) {
                    PrecinctBand* part = &precinct->bands[b];
                    uint64_t blocks = uint64_t{part->blocksAcross} * part->blocksDown;
                    for (uint64_t k = 0; k < blocks; ++k) {
                        CodeBlock* block = &part->codeBlocks[k];
                        // Set even for blocks with no bytes, pointing at the current end of the
                        // buffer.
                        block->data = next;
                        if (block->bytesIncluded == 0) continue;
                        for (uint32_t l = 0; l < tile->layers; ++l) {
                            uint32_t length = block->layerBytes[l];
                            if (length == 0) continue;
                            // Each layer's offset within the tile buffer; layers with no bytes are
                            // skipped and keep their previous value.
                            block->layerBufferPositions[l] = static_cast<uint32_t>(next - work->bytes.data);
                            int status = queueRead(decoder->reader, &pending, block->layerStreamOffsets[l], next, length);
                            if (status != JP2_OK) return status;
                            next += length;
                        }
                    }
                }
            }
        }
    }
    // The last merged read is still pending when the loops end.
    return flushRead(decoder->reader, &pending);
}

}  // namespace corvane
