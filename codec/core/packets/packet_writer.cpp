/*
 * Codes packet headers bit by bit from each code-block's per-layer pass counts and byte lengths,
 * and writes packets as header bytes followed by the contributing blocks' bytes through a sink.
 * Header coding keeps state in the blocks: at layer 0 the tag trees are built and every block's
 * Lblock and pass total restart, and each coded contribution then advances them. Layers after 0
 * must therefore be coded once each, in increasing layer order. Tag-tree building, inclusion and
 * contribution are also exposed as separate pieces, which encodePacketHeader calls in that order.
 */
#include "core/packets/packet_writer.h"

#include "core/packets/header_bits.h"

namespace corvane {
namespace {

constexpr uint32_t kSopSegmentBytes = 6;

// Bits needed to write `value`: 0 for 0, 3 for 5, 8 for 255.
uint32_t bitLength(uint64_t value) {
    uint32_t bits = 0;
    while (value >> bits) ++bits;
    return bits;
}

void writePassCount(HeaderBitWriter* bits, uint32_t passes) {
    if (passes == 1) {
        writeHeaderBit(bits, 0);
    } else if (passes == 2) {
        writeHeaderBits(bits, 0b10, 2);
    } else if (passes <= 5) {
        writeHeaderBits(bits, 0b1100 | (passes - 3), 4);
    } else if (passes <= 36) {
        writeHeaderBits(bits, 0b1111, 4);
        writeHeaderBits(bits, passes - 6, 5);
    } else {
        writeHeaderBits(bits, 0b111111111, 9);
        writeHeaderBits(bits, passes - 37, 7);
    }
}

// The lengths a block sends for one layer: one for the whole contribution, or,
// when every pass is terminated, one per pass from the block's segment list.
uint32_t lengthOfLayer(const CodeBlock* block, const CodeBlockStyle& style, uint32_t layer, uint32_t index) {
    // passesIncluded still counts only earlier layers while this layer is written, so index 0 is
    // this layer's first pass; writeBlockContribution updates it only after all lengths are
    // written.
    return style.terminateEachPass ? block->segmentLengths[block->passesIncluded + index] : block->layerBytes[layer];
}

}  // namespace

void writeBlockContribution(HeaderBitWriter* bits, CodeBlock* block, const CodeBlockStyle& style, uint32_t layer) {
    uint32_t passes = block->layerPasses[layer];
    writePassCount(bits, passes);
    // Terminated passes send one length per pass with no extra bits; otherwise one length covers
    // all passes and gets floor(log2(passes)) extra bits.
    uint32_t count = style.terminateEachPass ? passes : 1;
    uint32_t passesPerLength = style.terminateEachPass ? 1 : passes;
    uint32_t lengthBits = floorLog2(passesPerLength);
    // needed becomes the smallest Lblock at which every length fits in Lblock + lengthBits bits.
    // Example: 3 passes, Lblock 3, length 40: lengthBits is 1, 40 needs 6 bits, needed becomes 5,
    // so the block writes two 1 bits, a 0, then 40 in 6 bits.
    uint32_t needed = block->lblock;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bits = bitLength(lengthOfLayer(block, style, layer, i));
        if (bits > block->lblock + lengthBits && bits - lengthBits > needed) needed = bits - lengthBits;
    }
    // Lblock only grows and stays with the block for later layers; each step of growth costs one 1
    // bit, and a 0 ends the run.
    for (; block->lblock < needed; ++block->lblock) writeHeaderBit(bits, 1);
    writeHeaderBit(bits, 0);
    for (uint32_t i = 0; i < count; ++i)
        writeHeaderBits(bits, lengthOfLayer(block, style, layer, i), block->lblock + lengthBits);
    block->passesIncluded += passes;
}

void buildLayerZeroTagTrees(const Tile* tile, PrecinctBand* part) {
    uint64_t blocks = uint64_t{part->blocksAcross} * part->blocksDown;
    if (blocks == 0) return;
    for (uint64_t k = 0; k < blocks; ++k) {
        CodeBlock* block = &part->codeBlocks[k];
        // A block that never contributes keeps tile->layers, which is above every layer index.
        uint32_t first = tile->layers;
        for (uint32_t l = 0; l < tile->layers; ++l) {
            if (block->layerPasses[l]) {
                first = l;
                break;
            }
        }
        // Layer 0 restarts the block's header state, so writeBlockInclusion codes its first
        // inclusion through the tag tree.
        block->lblock = 3;
        block->passesIncluded = 0;
        part->inclusion.values[k] = first;
        part->zeroBitPlanes.values[k] = block->zeroBitPlanes;
    }
    tagTreeBuild(&part->inclusion);
    tagTreeBuild(&part->zeroBitPlanes);
}

bool writeBlockInclusion(HeaderBitWriter* bits, PrecinctBand* part, uint32_t i, uint32_t j, uint32_t layer) {
    CodeBlock* block = &part->codeBlocks[j * part->blocksAcross + i];
    bool contributes = block->layerPasses[layer] > 0;
    // A block included in an earlier layer sends one bit. A block not yet included codes its
    // inclusion tree against layer + 1 and, when it contributes, its zero bit-planes.
    if (block->passesIncluded > 0) {
        writeHeaderBit(bits, contributes ? 1 : 0);
    } else {
        tagTreeEncode(&part->inclusion, bits, i, j, layer + 1);
        if (contributes) tagTreeEncode(&part->zeroBitPlanes, bits, i, j, block->zeroBitPlanes + 1);
    }
    return contributes;
}

int32_t encodePacketHeader(PacketWriting* writing, const PacketAddress* packet, uint64_t* bodyLength) {
    Tile* tile = writing->tile;
    TileComponent* component = &tile->components[packet->component];
    Resolution* resolution = &component->resolutions[packet->resolution];
    Precinct* precinct = &resolution->precincts[packet->precinct];
    uint32_t layer = packet->layer;
    *bodyLength = 0;
    // An empty precinct has no packet: length 0, and writePacket writes nothing.
    if (precinct->empty) return 0;

    uint32_t start = 0;
    if (tile->usesSop) {
        if (writing->headerCapacity < kSopSegmentBytes) return JP2_ERROR_BUFFER_FULL;
        uint8_t* sop = writing->headerBuffer;
        sop[0] = 0xFF;
        sop[1] = 0x91;
        sop[2] = 0x00;
        sop[3] = 0x04;
        sop[4] = static_cast<uint8_t>(writing->sopCounter >> 8);
        sop[5] = static_cast<uint8_t>(writing->sopCounter);
        // Sequence numbers wrap from 65535 to 0; the counter advances whenever an SOP is written,
        // even if the header later fails.
        writing->sopCounter = (writing->sopCounter + 1) & 0xFFFF;
        start = kSopSegmentBytes;
    }
    // Coding layer 0 rebuilds the trees and resets block state, so coding layer 0 again starts
    // from scratch.
    for (uint32_t b = 0; layer == 0 && b < resolution->bandCount; ++b) buildLayerZeroTagTrees(tile, &precinct->bands[b]);

    // The first header bit says whether any block contributes; when none does, no blocks are coded
    // after it.
    bool anyContribution = false;
    for (uint32_t b = 0; b < resolution->bandCount && !anyContribution; ++b) {
        const PrecinctBand* part = &precinct->bands[b];
        uint64_t blocks = uint64_t{part->blocksAcross} * part->blocksDown;
        for (uint64_t k = 0; k < blocks && !anyContribution; ++k) anyContribution = part->codeBlocks[k].layerPasses[layer];
    }
    HeaderBitWriter bits;
    headerBitsStartWriting(&bits, writing->headerBuffer + start, writing->headerCapacity - start);
    writeHeaderBit(&bits, anyContribution ? 1 : 0);
    for (uint32_t b = 0; anyContribution && b < resolution->bandCount; ++b) {
        PrecinctBand* part = &precinct->bands[b];
        // Blocks go in raster order within each band, the same order writePacket copies bodies in.
        for (uint32_t j = 0; j < part->blocksDown; ++j) {
            for (uint32_t i = 0; i < part->blocksAcross; ++i) {
                if (!writeBlockInclusion(&bits, part, i, j, layer)) continue;
                CodeBlock* block = &part->codeBlocks[j * part->blocksAcross + i];
                writeBlockContribution(&bits, block, component->style, layer);
                *bodyLength += block->layerBytes[layer];
            }
        }
    }
    // Negative when the bits do not fit the buffer.
    int32_t length = headerBitsFinishWriting(&bits);
    if (length < 0) return length;
    uint32_t end = start + static_cast<uint32_t>(length);
    if (tile->usesEph) {
        if (end + 2 > writing->headerCapacity) return JP2_ERROR_BUFFER_FULL;
        writing->headerBuffer[end++] = 0xFF;
        writing->headerBuffer[end++] = 0x92;
    }
    // The length counts the SOP segment and the EPH marker as well as the coded bits.
    return static_cast<int32_t>(end);
}

int writePacket(PacketWriting* writing, const PacketAddress* packet) {
    uint64_t bodyLength;
    int32_t headerLength = encodePacketHeader(writing, packet, &bodyLength);
    if (headerLength < 0) return headerLength;
    if (headerLength == 0) return JP2_OK;
    int status = writing->sink.append(writing->sink.context, writing->headerBuffer, static_cast<uint32_t>(headerLength));
    if (status != JP2_OK) return status;
    Resolution* resolution = &writing->tile->components[packet->component].resolutions[packet->resolution];
    Precinct* precinct = &resolution->precincts[packet->precinct];
    for (uint32_t b = 0; b < resolution->bandCount; ++b) {
        PrecinctBand* part = &precinct->bands[b];
        uint64_t blocks = uint64_t{part->blocksAcross} * part->blocksDown;
        for (uint64_t k = 0; k < blocks; ++k) {
            const CodeBlock* block = &part->codeBlocks[k];
            uint32_t length = block->layerBytes[packet->layer];
            // Blocks without passes in this layer, or with zero bytes, add nothing to the body.
            if (!block->layerPasses[packet->layer] || length == 0) continue;
            status = writing->sink.append(writing->sink.context, block->data + block->layerBufferPositions[packet->layer],
                                          length);
            if (status != JP2_OK) return status;
        }
    }
    return JP2_OK;
}

int writeTilePackets(const ImageGeometry* geometry, const MemoryCallbacks* memory, PacketWriting* writing) {
    Tile* tile = writing->tile;
    uint32_t levels = 0;
    for (uint32_t c = 0; c < geometry->csiz; ++c)
        if (tile->components[c].levels > levels) levels = tile->components[c].levels;
    // One window covers every component and layer of this tile; its resolution bound is this
    // tile's own largest level count + 1.
    ProgressionWindow window{tile->progressionOrder, 0, geometry->csiz, tile->layers, 0, levels + 1};
    int status = progressionOpen(geometry, memory, tile, &window);
    PacketAddress packet;
    while (status == JP2_OK && progressionNext(tile, &packet)) status = writePacket(writing, &packet);
    // The cursor is closed even after a failure, and an earlier error is returned in preference to
    // one from closing.
    int closed = progressionClose(memory, tile);
    return status != JP2_OK ? status : closed;
}

}  // namespace corvane
