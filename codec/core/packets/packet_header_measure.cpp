#include "core/packets/packet_header_measure.h"

#include <cstring>

namespace corvane {
namespace {

constexpr uint32_t kSopSegmentBytes = 6;
constexpr uint32_t kEphBytes = 2;
// The most bits a block adds: tag-tree bits (bounded by the levels of the two
// trees and the zero bit-planes), a pass count, Lblock growth and one length
// of up to 32 bits per pass of a terminated block.
constexpr uint32_t kBlockPartBytes = 8192;
constexpr uint32_t kTagTreeBitCapacity = 8 * sizeof(CodeBlockHeaderPart::tagTreeBits);

struct WriterState {
    uint32_t capacity;  // bits the current byte carries: 7 after 0xFF, else 8
    uint32_t filled;
    bool ones;          // every filled bit is a one
};

uint8_t stateIndex(const WriterState& state) {
    if (state.capacity == 7) return static_cast<uint8_t>(15 + state.filled);
    if (state.filled == 0) return 0;
    return static_cast<uint8_t>(1 + (state.filled - 1) * 2 + (state.ones ? 1 : 0));
}

WriterState stateAt(uint32_t index) {
    if (index >= 15) return WriterState{7, index - 15, true};
    if (index == 0) return WriterState{8, 0, true};
    return WriterState{8, (index - 1) / 2 + 1, ((index - 1) & 1) != 0};
}

// The state right after the header's first bit, a 1 (some block contributes).
constexpr uint8_t kAfterFirstBit = 2;

// Bytes of the header's bits from a state, once the writer pads and, after a
// final 0xFF, adds the byte that holds the stuffed bit.
uint32_t finishingBytes(uint32_t index) {
    WriterState state = stateAt(index);
    return (state.filled > 0 ? 1 : 0) + (state.capacity == 7 && state.filled == 0 ? 1 : 0);
}

uint32_t bitAt(const uint8_t* bits, uint32_t index) {
    return (bits[index >> 3] >> (7 - (index & 7))) & 1;
}

// The bytes the block's bits complete, and the state they leave, from each
// state they can start in.
void recordTransfer(CodeBlockHeaderPart* part, const uint8_t* bits, uint32_t count) {
    for (uint32_t index = 0; index < kHeaderWriterStates; ++index) {
        WriterState state = stateAt(index);
        uint32_t bytes = 0;
        for (uint32_t i = 0; i < count; ++i) {
            ++state.filled;
            state.ones = state.ones && bitAt(bits, i);
            if (state.filled == state.capacity) {
                ++bytes;
                bool allOnes = state.capacity == 8 && state.ones;
                state = WriterState{allOnes ? 7u : 8u, 0, true};
            }
        }
        part->bytesCompleted[index] = static_cast<uint16_t>(bytes);
        part->exitState[index] = stateIndex(state);
    }
}

// The unstuffed writer keeps its last, partial byte aside; lays it down so
// that every written bit is in the buffer.
void layDownPartialByte(HeaderBitWriter* bits) {
    if (bits->bitsFree < 8 && bits->position < bits->capacity) bits->data[bits->position] = static_cast<uint8_t>(bits->current);
}

const CodeBlockStyle& styleOf(const PacketWriting* measuring, const PacketAddress* packet) {
    return measuring->tile->components[packet->component].style;
}

// Codes the block's bits with the band part's tag trees where the blocks
// before it left them, and records its tag-tree bits and transfer. Unless
// `force`, a block whose tag-tree bits and inclusion are those recorded keeps
// its transfer: the rest of its bits depends on the block alone.
int32_t recordBlock(PrecinctBand* part, uint32_t i, uint32_t j, const CodeBlockStyle& style, bool force) {
    uint8_t raw[kBlockPartBytes];
    HeaderBitWriter bits;
    headerBitsStartUnstuffed(&bits, raw, sizeof raw);
    CodeBlock* block = &part->codeBlocks[uint64_t{j} * part->blocksAcross + i];
    CodeBlockHeaderPart* header = &block->coding.header;
    bool contributes = writeBlockInclusion(&bits, part, i, j, 0);
    uint32_t tagTreeBits = headerBitsWritten(&bits);
    if (tagTreeBits > kTagTreeBitCapacity) return JP2_ERROR_BUFFER_FULL;
    layDownPartialByte(&bits);
    uint32_t tagTreeBytes = (tagTreeBits + 7) / 8;
    if (!force && tagTreeBits == header->tagTreeBitCount && (contributes ? 1 : 0) == header->included &&
        std::memcmp(header->tagTreeBits, raw, tagTreeBytes) == 0) {
        return JP2_OK;
    }
    std::memcpy(header->tagTreeBits, raw, tagTreeBytes);
    header->tagTreeBitCount = tagTreeBits;
    header->included = contributes ? 1 : 0;
    if (contributes) writeBlockContribution(&bits, block, style, 0);
    if (bits.full) return JP2_ERROR_BUFFER_FULL;
    layDownPartialByte(&bits);
    recordTransfer(header, raw, headerBitsWritten(&bits));
    return JP2_OK;
}

// A block whose inclusion did not change sends the same tag-tree bits; only
// its own contribution is coded again.
int32_t recordContribution(CodeBlock* block, const CodeBlockStyle& style) {
    uint8_t raw[kBlockPartBytes];
    HeaderBitWriter bits;
    headerBitsStartUnstuffed(&bits, raw, sizeof raw);
    CodeBlockHeaderPart* header = &block->coding.header;
    for (uint32_t i = 0; i < header->tagTreeBitCount; ++i) writeHeaderBit(&bits, bitAt(header->tagTreeBits, i));
    block->lblock = 3;
    block->passesIncluded = 0;
    if (header->included) writeBlockContribution(&bits, block, style, 0);
    if (bits.full) return JP2_ERROR_BUFFER_FULL;
    layDownPartialByte(&bits);
    recordTransfer(header, raw, headerBitsWritten(&bits));
    return JP2_OK;
}

// Every block of the band part, coded in order; `changed` (or, when null,
// every block) is recorded afresh.
int32_t recordBandPart(const Tile* tile, PrecinctBand* part, const CodeBlockStyle& style, const CodeBlock* changed) {
    buildLayerZeroTagTrees(tile, part);
    for (uint32_t j = 0; j < part->blocksDown; ++j) {
        for (uint32_t i = 0; i < part->blocksAcross; ++i) {
            const CodeBlock* block = &part->codeBlocks[uint64_t{j} * part->blocksAcross + i];
            int32_t status = recordBlock(part, i, j, style, !changed || block == changed);
            if (status != JP2_OK) return status;
        }
    }
    return JP2_OK;
}

uint64_t blocksOf(const PrecinctBand* part) {
    return uint64_t{part->blocksAcross} * part->blocksDown;
}

// Follows the recorded transfers from block `first` of band part `band` on,
// noting where each block starts; returns the bytes of the header's bits.
uint32_t followTransfers(Precinct* precinct, uint32_t bandCount, uint32_t band, uint64_t first, uint8_t state,
                         uint32_t bytes) {
    for (uint32_t b = band; b < bandCount; ++b) {
        PrecinctBand* part = &precinct->bands[b];
        uint64_t blocks = blocksOf(part);
        for (uint64_t k = b == band ? first : 0; k < blocks; ++k) {
            CodeBlockHeaderPart* header = &part->codeBlocks[k].coding.header;
            header->entryState = state;
            header->bytesBefore = bytes;
            bytes += header->bytesCompleted[state];
            state = header->exitState[state];
        }
    }
    return bytes + finishingBytes(state);
}

bool anyContribution(const Precinct* precinct, uint32_t bandCount) {
    for (uint32_t b = 0; b < bandCount; ++b) {
        const PrecinctBand* part = &precinct->bands[b];
        uint64_t blocks = blocksOf(part);
        for (uint64_t k = 0; k < blocks; ++k)
            if (part->codeBlocks[k].layerPasses[0]) return true;
    }
    return false;
}

int32_t finish(const PacketWriting* measuring, uint32_t bitBytes, uint32_t* length) {
    const Tile* tile = measuring->tile;
    uint64_t total = uint64_t{bitBytes} + (tile->usesSop ? kSopSegmentBytes : 0) + (tile->usesEph ? kEphBytes : 0);
    if (total > measuring->headerCapacity) return JP2_ERROR_BUFFER_FULL;
    *length = static_cast<uint32_t>(total);
    return JP2_OK;
}

// A header without contributions is the single 0 bit.
int32_t measureWithoutContributions(PacketWriting* measuring, Precinct* precinct, uint32_t* length) {
    precinct->headerPartsRecorded = 0;
    return finish(measuring, 1, length);
}

}  // namespace

int32_t measureLayerZeroHeader(PacketWriting* measuring, const PacketAddress* packet, uint32_t* length) {
    Tile* tile = measuring->tile;
    Resolution* resolution = &tile->components[packet->component].resolutions[packet->resolution];
    Precinct* precinct = &resolution->precincts[packet->precinct];
    *length = 0;
    if (precinct->empty) return JP2_OK;
    if (!anyContribution(precinct, resolution->bandCount)) return measureWithoutContributions(measuring, precinct, length);
    for (uint32_t b = 0; b < resolution->bandCount; ++b) {
        int32_t status = recordBandPart(tile, &precinct->bands[b], styleOf(measuring, packet), nullptr);
        if (status != JP2_OK) return status;
    }
    precinct->headerPartsRecorded = 1;
    return finish(measuring, followTransfers(precinct, resolution->bandCount, 0, 0, kAfterFirstBit, 0), length);
}

int32_t remeasureLayerZeroHeader(PacketWriting* measuring, const PacketAddress* packet, CodeBlock* changed,
                                 uint32_t* length) {
    Tile* tile = measuring->tile;
    Resolution* resolution = &tile->components[packet->component].resolutions[packet->resolution];
    Precinct* precinct = &resolution->precincts[packet->precinct];
    *length = 0;
    if (precinct->empty) return JP2_OK;
    if (!precinct->headerPartsRecorded) return measureLayerZeroHeader(measuring, packet, length);
    uint32_t band = 0;
    while (band < resolution->bandCount &&
           !(changed >= precinct->bands[band].codeBlocks &&
             changed < precinct->bands[band].codeBlocks + blocksOf(&precinct->bands[band]))) {
        ++band;
    }
    if (band == resolution->bandCount) return JP2_ERROR_NULL_POINTER;
    PrecinctBand* part = &precinct->bands[band];
    const CodeBlockStyle& style = styleOf(measuring, packet);
    bool included = changed->layerPasses[0] > 0;
    if (included != (changed->coding.header.included != 0)) {
        // Its inclusion changed the tag trees, and so the bits of other blocks
        // of its band part.
        if (!anyContribution(precinct, resolution->bandCount))
            return measureWithoutContributions(measuring, precinct, length);
        const CodeBlockHeaderPart* first = &part->codeBlocks[0].coding.header;
        uint8_t state = first->entryState;
        uint32_t bytes = first->bytesBefore;
        int32_t status = recordBandPart(tile, part, style, changed);
        if (status != JP2_OK) return status;
        return finish(measuring, followTransfers(precinct, resolution->bandCount, band, 0, state, bytes), length);
    }
    int32_t status = recordContribution(changed, style);
    if (status != JP2_OK) return status;
    const CodeBlockHeaderPart* header = &changed->coding.header;
    uint64_t index = static_cast<uint64_t>(changed - part->codeBlocks);
    return finish(measuring,
                  followTransfers(precinct, resolution->bandCount, band, index, header->entryState, header->bytesBefore),
                  length);
}

}  // namespace corvane
