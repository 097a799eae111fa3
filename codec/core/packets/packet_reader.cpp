/*
 * Reads a tile-part's packets without copying code-block data: each packet header is decoded from
 * wherever headers lie (in the stream ahead of each body, or in packed header tables of the tile
 * or of the main header), and each contributing block gets its body's stream offset and length for
 * the layer. preparePacketPositions must run for every tile-part first; it sets the header and
 * body cursors in tile->positions. readTilePartPackets then takes progression windows from
 * nextWindow and reads packets until the tile-part's data runs out. The progression cursor and the
 * window counter live in the tile, so the next tile-part carries on from the packet where this one
 * stopped.
 */
#include "core/packets/packet_reader.h"

#include "core/markers/marker_codes.h"
#include "core/packets/packet_header_decoder.h"
#include "core/packets/progression.h"

namespace corvane {
namespace {

// Bytes of an SOP segment: marker, length field and sequence number, two bytes each.
constexpr uint32_t kSopSegmentBytes = 6;

// Fetches up to `wanted` header bytes at `position` in the tile's header data.
int fetchHeaderBytes(PacketReading* reading, Tile* tile, uint64_t position, uint8_t* buffer, uint32_t wanted,
                     uint32_t* got) {
    PacketPositions* positions = &tile->positions;
    // Reads stop at headerEnd; a position at or past it yields zero bytes with JP2_OK rather than
    // an error.
    uint64_t available = positions->headerEnd > position ? positions->headerEnd - position : 0;
    uint64_t count = available < wanted ? available : wanted;
    *got = 0;
    if (count == 0) return JP2_OK;
    // Interleaved headers are read straight from the stream; on success all `count` bytes are
    // taken as read.
    if (positions->headerSource == kHeadersInStream) {
        int status = readBytes(reading->reader, position, buffer, count);
        if (status != JP2_OK) return status;
        *got = static_cast<uint32_t>(count);
        return JP2_OK;
    }
    // Packed headers: positions are offsets into the concatenated header data of the tile's table
    // or the main header's, and a read may return fewer bytes than asked; a negative result is an
    // error code.
    const PackedHeaderTable* table = positions->headerSource == kHeadersInTileChunks
                                         ? &tile->packedHeaders : &reading->geometry->packedHeaders;
    int64_t copied = packedHeadersRead(table, reading->reader, position, buffer, count);
    if (copied < 0) return static_cast<int>(copied);
    *got = static_cast<uint32_t>(copied);
    return JP2_OK;
}

// Context handed through HeaderRefill so the decoder can read past the end of the work buffer.
struct HeaderSource {
    PacketReading* reading;
    Tile* tile;
};

// A header longer than the precinct's work buffer (one length per pass makes
// them long) is read on from where the buffered part ends.
int fetchMoreHeader(void* context, uint64_t offset, uint8_t* buffer, uint32_t capacity, uint32_t* got) {
    // `offset` counts from the start of the current header, so it is added to headerPosition,
    // which readPacket advances only after decoding finishes.
    auto* source = static_cast<HeaderSource*>(context);
    return fetchHeaderBytes(source->reading, source->tile, source->tile->positions.headerPosition + offset, buffer,
                            capacity, got);
}

// False both when the two bytes differ and when the read fails.
bool markerAt(PacketReading* reading, uint64_t offset, uint32_t marker) {
    uint32_t value;
    return readU16(reading->reader, offset, &value) == JP2_OK && value == marker;
}

// The tile-part's packets end where its header bytes end; a tile-part that runs
// to the end of the stream ends at EOC.
bool tilePartExhausted(PacketReading* reading, const Tile* tile) {
    const PacketPositions* positions = &tile->positions;
    if (positions->headerPosition >= positions->headerEnd) return true;
    // With interleaved headers bodyPosition is where the next header starts, so an EOC there means
    // no packets remain even though bytes may be left before the stream's end.
    return positions->headerSource == kHeadersInStream && positions->runsToEnd &&
           markerAt(reading, positions->bodyPosition, kMarkerEoc);
}

// Notes where each contributing code-block's bytes for the layer lie, cut to the
// tile-part's data; false when some were cut.
bool recordBodies(Tile* tile, const Resolution* resolution, Precinct* precinct, uint32_t layer) {
    PacketPositions* positions = &tile->positions;
    bool whole = true;
    for (uint32_t b = 0; b < resolution->bandCount; ++b) {
        PrecinctBand* part = &precinct->bands[b];
        uint64_t blocks = uint64_t{part->blocksAcross} * part->blocksDown;
        for (uint64_t k = 0; k < blocks; ++k) {
            CodeBlock* block = &part->codeBlocks[k];
            // Lengths come from the header just decoded; zero means the block adds nothing to this
            // layer.
            uint32_t claimed = block->layerBytes[layer];
            if (claimed == 0) continue;
            // Once the data runs out, available stays 0, so later blocks record zero lengths at
            // the end position. Example: 100 bytes left, blocks claim 60 and 70: they get 60 and
            // 40, and the result is false.
            uint64_t available = positions->bodyEnd > positions->bodyPosition
                                     ? positions->bodyEnd - positions->bodyPosition : 0;
            if (available < claimed) whole = false;
            uint32_t length = static_cast<uint32_t>(available < claimed ? available : claimed);
            // layerBytes is overwritten with the length actually present, so later stages see only
            // bytes that exist.
            block->layerStreamOffsets[layer] = static_cast<uint32_t>(positions->bodyPosition);
            block->layerBytes[layer] = length;
            block->bytesIncluded += length;
            tile->byteTotal += length;
            positions->bodyPosition += length;
        }
    }
    return whole;
}

int readPacket(PacketReading* reading, Tile* tile, const PacketAddress* packet) {
    TileComponent* component = &tile->components[packet->component];
    Resolution* resolution = &component->resolutions[packet->resolution];
    Precinct* precinct = &resolution->precincts[packet->precinct];
    // Each precinct-layer is read once; a later window that reaches the same packet skips it. The
    // flag is set before decoding, so a packet whose decoding fails also counts as read.
    if (precinct->layerRead[packet->layer]) return JP2_OK;
    precinct->layerRead[packet->layer] = 1;
    if (precinct->empty) return JP2_OK;

    PacketPositions* positions = &tile->positions;
    // Only the first header buffer is used; it takes as much of the header as fits, and
    // fetchMoreHeader supplies the rest.
    PacketHeaderBuffer* work = &precinct->headerBuffers[0];
    uint32_t got;
    int status = fetchHeaderBytes(reading, tile, positions->headerPosition, work->data, work->size, &got);
    if (status != JP2_OK) return status;
    PacketHeaderPlace place{tile, resolution, packet->resolution, precinct, packet->layer, component->style};
    HeaderSource source{reading, tile};
    const HeaderRefill refill{fetchMoreHeader, &source, work->data, work->size};
    uint64_t headerLength;
    bool headerCut;
    // The decoder reports how many header bytes it consumed and whether the header ran past the
    // data; a cut header is noted, and the packet's bodies are still recorded.
    if ((status = decodePacketHeader(&place, work->data, got, &refill, &headerLength, &headerCut)) != JP2_OK)
        return status;
    if (headerCut) reading->streamCutShort = 1;
    positions->headerPosition += headerLength;
    // Interleaved: the body follows its header directly. Packed headers: bodies sit back to back
    // in the tile-part's data, each possibly preceded by an SOP segment that is stepped over here.
    if (positions->headerSource == kHeadersInStream) {
        positions->bodyPosition = positions->headerPosition;
    } else if (tile->usesSop && markerAt(reading, positions->bodyPosition, kMarkerSop)) {
        positions->bodyPosition += kSopSegmentBytes;
    }
    if (!recordBodies(tile, resolution, precinct, packet->layer)) reading->streamCutShort = 1;
    // The next interleaved header starts where this body's recorded bytes ended.
    if (positions->headerSource == kHeadersInStream) positions->headerPosition = positions->bodyPosition;
    return JP2_OK;
}

// The window of the tile's next progression change, or of the whole tile once
// the changes are used up; false when the tile has nothing left to read.
bool nextWindow(const ImageGeometry* geometry, Tile* tile, ProgressionWindow* window) {
    // Resolutions are numbered 0..levels, so levels + 1 is an exclusive bound that covers every
    // tile-component.
    uint32_t resolutionLimit = largestLevelCount(geometry) + 1;
    uint32_t changes = progressionChangeCount(&tile->progressionChanges, &geometry->progressionChanges);
    // Changes are taken in order, one window each, with the component end mapped and the
    // resolution end clamped. After the last one, one more call yields the whole tile in its own
    // order and moves the counter to changes + 1; further calls return false. Example with 2
    // changes: change 0, change 1, whole tile, then false.
    if (tile->nextProgressionChange < changes) {
        const ProgressionChange* change =
            progressionChangeAt(&tile->progressionChanges, &geometry->progressionChanges, tile->nextProgressionChange);
        ++tile->nextProgressionChange;
        // A component end of 0 stands for "every component" in the one-byte form (256).
        uint32_t componentEnd = change->componentEnd ? change->componentEnd : geometry->csiz;
        *window = ProgressionWindow{change->order,     change->componentStart,  componentEnd, change->layerEnd,
                                    change->resolutionStart, change->resolutionEnd < resolutionLimit
                                                                 ? change->resolutionEnd : resolutionLimit};
        return true;
    }
    if (tile->nextProgressionChange > changes) return false;
    ++tile->nextProgressionChange;
    *window = ProgressionWindow{tile->progressionOrder, 0, geometry->csiz, tile->layers, 0, resolutionLimit};
    return true;
}

}  // namespace

// Checks the layer flag of every precinct in resolutions 0..levels of the first componentCount
// components; one unread packet makes it false.
bool tilePacketsAllRead(const Tile* tile, uint32_t componentCount) {
    for (uint32_t c = 0; c < componentCount; ++c) {
        const TileComponent* component = &tile->components[c];
        for (uint32_t r = 0; r <= component->levels; ++r) {
            const Resolution* resolution = &component->resolutions[r];
            const uint64_t precincts = uint64_t{resolution->precinctsAcross} * resolution->precinctsDown;
            for (uint64_t p = 0; p < precincts; ++p) {
                for (uint32_t l = 0; l < tile->layers; ++l) {
                    if (!resolution->precincts[p].layerRead[l]) return false;
                }
            }
        }
    }
    return true;
}

// Scans all tiles, so every window shares one resolution bound; 0 when there are no tiles.
uint32_t largestLevelCount(const ImageGeometry* geometry) {
    uint32_t largest = 0;
    for (uint32_t t = 0; t < geometry->tileCount; ++t) {
        for (uint32_t c = 0; c < geometry->csiz; ++c) {
            uint32_t levels = geometry->tiles[t].components[c].levels;
            if (levels > largest) largest = levels;
        }
    }
    return largest;
}

int preparePacketPositions(PacketReading* reading, Tile* tile, const TilePart* part) {
    ImageGeometry* geometry = reading->geometry;
    PacketPositions* positions = &tile->positions;
    uint64_t streamEnd = streamLength(reading->reader);
    // Tile-part data ends at the next tile-part's start, or at the stream's end when nextTilePart
    // is 0; either end is clamped to the stream's length.
    uint64_t dataEnd = part->nextTilePart ? part->nextTilePart : streamEnd;
    if (dataEnd > streamEnd) dataEnd = streamEnd;
    positions->runsToEnd = part->nextTilePart == 0;
    positions->bodyPosition = part->dataStart;
    positions->bodyEnd = dataEnd;
    // Tile-level packed headers take precedence over main-header ones.
    if (tile->packedHeaders.count) {
        positions->headerSource = kHeadersInTileChunks;
        // The tile's packed headers cover all of its tile-parts, so the header cursor resets only
        // on the first tile-part; later ones continue where the previous one stopped.
        if (tile->tilePartsRead == 1) positions->headerPosition = 0;
        positions->headerEnd = packedHeadersLength(&tile->packedHeaders);
    } else if (geometry->packedHeaders.count) {
        PackedHeaderTable* table = &geometry->packedHeaders;
        uint8_t count[4] = {0, 0, 0, 0};
        // Main-header packed headers hold, per tile-part, a 4-byte big-endian byte count followed
        // by that many header bytes, and table->nextTilePart points at the next count. Example:
        // count bytes 00 00 00 10 at offset 0 give headers at 4..20 and the next count at 20.
        // Fewer than 4 bytes give a count of 0 and an empty header range.
        int64_t copied = packedHeadersRead(table, reading->reader, table->nextTilePart, count, 4);
        if (copied < 0) return static_cast<int>(copied);
        uint64_t headerBytes = copied == 4 ? (uint32_t{count[0]} << 24 | uint32_t{count[1]} << 16 |
                                              uint32_t{count[2]} << 8 | count[3])
                                           : 0;
        positions->headerSource = kHeadersInMainChunks;
        positions->headerPosition = table->nextTilePart + static_cast<uint64_t>(copied);
        positions->headerEnd = positions->headerPosition + headerBytes;
        table->nextTilePart = positions->headerEnd;
    } else {
        // Interleaved: headers and bodies share the tile-part's data, each header first.
        positions->headerSource = kHeadersInStream;
        positions->headerPosition = part->dataStart;
        positions->headerEnd = dataEnd;
    }
    return JP2_OK;
}

int readTilePartPackets(PacketReading* reading, Tile* tile) {
    ImageGeometry* geometry = reading->geometry;
    const MemoryCallbacks* memory = &reading->memory;
    // A window still active from an earlier tile-part is continued rather than reopened.
    while (!tile->packetsDone) {
        if (!tile->cursor.active) {
            ProgressionWindow window;
            // No window left: every packet the progression describes has been visited.
            if (!nextWindow(geometry, tile, &window)) {
                tile->packetsDone = 1;
                break;
            }
            int status = progressionOpen(geometry, memory, tile, &window);
            if (status != JP2_OK) return status;
        }
        PacketAddress packet;
        for (;;) {
            // Returning here leaves the cursor active, so the next tile-part picks up at the
            // following packet.
            if (tilePartExhausted(reading, tile)) return JP2_OK;
            if (!progressionNext(tile, &packet)) break;
            int status = readPacket(reading, tile, &packet);
            if (status != JP2_OK) return status;
        }
        // A finished window releases its visit list before the next one opens.
        int status = progressionClose(memory, tile);
        if (status != JP2_OK) return status;
    }
    return JP2_OK;
}

}  // namespace corvane
