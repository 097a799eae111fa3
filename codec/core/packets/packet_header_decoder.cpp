/*
 * Decodes one packet header in a fixed order: an optional SOP segment, then a bit saying whether
 * the packet is empty. After that come the per-code-block inclusion and zero-bit-plane tag trees,
 * pass counts, Lblock growth and segment lengths, visited band by band in raster order. Pass and
 * segment boundaries follow the code-block style's pass-termination and bypass settings. Results
 * build up in each CodeBlock across layers, and a trailing EPH adds 2 to the header's length.
 */
#include "core/packets/packet_header_decoder.h"

#include "core/packets/header_bits.h"

namespace corvane {
namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kSopSecondByte = 0x91;
constexpr uint8_t kEphSecondByte = 0x92;
constexpr uint32_t kSopSegmentBytes = 6;
// With bypass, passes from index 10 on are split between raw and arithmetic-coded segments.
constexpr uint32_t kFirstBypassPass = 10;

// Codewords: 0 gives 1 pass; 10 gives 2; 11 plus 2 bits gives 3 to 5; then 5 more bits give 6 to
// 36; then 7 more bits give 37 to 164. Example: 1 1 1 0 gives 5.
uint32_t passCount(HeaderBitReader* bits) {
    if (!readHeaderBits(bits, 1, 1)) return 1;
    if (!readHeaderBits(bits, 1, 1)) return 2;
    uint32_t value = readHeaderBits(bits, 2, 1);
    if (value != 3) return 3 + value;
    value = readHeaderBits(bits, 5, 1);
    if (value != 31) return 6 + value;
    return 37 + readHeaderBits(bits, 7, 1);
}

// Passes that the next length covers, starting at pass `done` with `left` to go.
uint32_t passesInLength(const CodeBlockStyle& style, uint32_t done, uint32_t left) {
    if (style.terminateEachPass) return 1;
    if (!style.bypass) return left;
    // Past pass 10, raw segments hold two passes and arithmetic segments hold one. Example: done
    // 10 and left 3 give 2, while done 12 gives 1.
    if (done >= kFirstBypassPass) return ((done - kFirstBypassPass) % 3 == 0 && left >= 2) ? 2 : 1;
    // Before bypass starts, one length covers the passes up to pass 10. Example: done 8 and left 5
    // give 2.
    return done + left >= kFirstBypassPass ? kFirstBypassPass - done : left;
}

uint32_t segmentIndex(const CodeBlockStyle& style, uint32_t done) {
    if (style.terminateEachPass) return done;
    if (!style.bypass || done < kFirstBypassPass) return 0;
    uint32_t beyond = done - kFirstBypassPass;
    // Example: passes 10 and 11 lie in segment 1, pass 12 in segment 2, and pass 13 in segment 3.
    return 1 + 2 * (beyond / 3) + (beyond % 3 == 2 ? 1 : 0);
}

// The passes and lengths of one included code-block. Returns -19 for a length
// field no 32-bit length can hold or a segment beyond the block's segment area.
int readContribution(HeaderBitReader* bits, const PacketHeaderPlace* place, CodeBlock* block) {
    uint32_t passes = passCount(bits);
    while (readHeaderBits(bits, 1, 0)) ++block->lblock;
    uint32_t done = block->passesIncluded;
    uint64_t layerBytes = 0;
    for (uint32_t left = passes; left > 0;) {
        uint32_t covered = passesInLength(place->style, done, left);
        uint32_t segment = segmentIndex(place->style, done);
        // Example: Lblock 3 with 5 passes covered reads 3 + 2 = 5 bits.
        uint32_t lengthBits = block->lblock + floorLog2(covered);
        if (lengthBits > 32 || segment >= kCodeBlockSegmentCapacity) return JP2_ERROR_MALFORMED;
        uint32_t length = readHeaderBits(bits, lengthBits, 0);
        // Segment lengths build up over layers, since a segment can continue in a later layer.
        block->segmentLengths[segment] += length;
        if (segment + 1 > block->segmentCount) block->segmentCount = segment + 1;
        layerBytes += length;
        left -= covered;
        done += covered;
    }
    // Summed in 64 bits, so an oversized total is caught here rather than wrapping.
    if (layerBytes > UINT32_MAX) return JP2_ERROR_MALFORMED;
    block->layerPasses[place->layer] = passes;
    block->layerBytes[place->layer] = static_cast<uint32_t>(layerBytes);
    block->passesIncluded = done;
    return JP2_OK;
}

// Tag trees are reset when a precinct's layer 0 is read. Bands without code-blocks have no trees
// to reset.
void resetTagTrees(Precinct* precinct, uint32_t bandCount) {
    for (uint32_t b = 0; b < bandCount; ++b) {
        PrecinctBand* part = &precinct->bands[b];
        if (!part->codeBlocks) continue;
        tagTreeReset(&part->inclusion);
        tagTreeReset(&part->zeroBitPlanes);
    }
}

int readCodeBlocks(HeaderBitReader* bits, const PacketHeaderPlace* place) {
    Precinct* precinct = place->precinct;
    uint32_t layer = place->layer;
    for (uint32_t b = 0; b < place->resolution->bandCount; ++b) {
        PrecinctBand* part = &precinct->bands[b];
        for (uint32_t j = 0; j < part->blocksDown; ++j) {
            for (uint32_t i = 0; i < part->blocksAcross; ++i) {
                // A header that ran out leaves this block and every later one without a
                // contribution.
                if (bits->ended) return JP2_OK;
                CodeBlock* block = &part->codeBlocks[j * part->blocksAcross + i];
                uint32_t value;
                if (block->passesIncluded == 0) {
                    // On its first inclusion, a block's inclusion is coded in the tag tree up to
                    // layer + 1, followed by its zero bit-planes.
                    if (!tagTreeDecode(&part->inclusion, bits, i, j, layer + 1, 0, &value)) continue;
                    if (!tagTreeDecode(&part->zeroBitPlanes, bits, i, j, UINT32_MAX, 1, &value)) continue;
                    block->zeroBitPlanes = value;
                } else if (!readHeaderBits(bits, 1, 0)) {
                    continue;
                }
                if (bits->ended) return JP2_OK;
                int status = readContribution(bits, place, block);
                if (status != JP2_OK) return status;
            }
        }
    }
    return JP2_OK;
}

}  // namespace

int decodePacketHeader(const PacketHeaderPlace* place, const uint8_t* data, uint32_t length,
                       const HeaderRefill* refill, uint64_t* headerLength, bool* cutShort) {
    *headerLength = 0;
    *cutShort = false;
    Precinct* precinct = place->precinct;
    // An empty precinct has no header, so the length stays 0.
    if (precinct->empty) return JP2_OK;
    uint32_t start = 0;
    // SOP is skipped only when fully buffered, and its bytes still count toward the header's
    // length.
    if (place->tile->usesSop && length >= kSopSegmentBytes && data[0] == kMarkerPrefix && data[1] == kSopSecondByte)
        start = kSopSegmentBytes;
    if (place->layer == 0) resetTagTrees(precinct, place->resolution->bandCount);

    HeaderBitReader bits;
    // Starting the reader at offset `start` makes headerBitsFinish count from the very first byte,
    // SOP included.
    headerBitsStartRefilling(&bits, data + start, length - start, start, refill);
    // A leading 0 bit marks a packet that contributes nothing.
    if (readHeaderBits(&bits, 1, 0)) {
        int status = readCodeBlocks(&bits, place);
        if (status != JP2_OK) return status;
    }
    *cutShort = bits.ended != 0;
    uint64_t end = headerBitsFinish(&bits);
    // The EPH bytes are checked where the header's bits end.
    if (place->tile->usesEph && headerBitsBytesAre(&bits, end, kMarkerPrefix, kEphSecondByte)) end += 2;
    // A failed refill is reported with a header length of 0.
    if (bits.status != JP2_OK) return bits.status;
    *headerLength = end;
    return JP2_OK;
}

}  // namespace corvane
