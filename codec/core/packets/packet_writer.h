// Writing packets: headers coded from the code-blocks' per-layer passes and
// lengths, bodies copied from the blocks' coded bytes, in a tile's progression.
#pragma once

#include <cstdint>

#include "core/image_geometry.h"
#include "core/packets/header_bits.h"
#include "core/packets/progression.h"

namespace corvane {

// Where written packets go: appended at the current end of the output.
struct PacketSink {
    int (*append)(void* context, const uint8_t* data, uint32_t length);
    void* context;
};

struct PacketWriting {
    Tile* tile;
    uint8_t* headerBuffer;     // work buffer for one packet header
    uint32_t headerCapacity;
    uint32_t sopCounter;       // packet sequence number for SOP markers
    PacketSink sink;
};

// Codes the header of one packet into the work buffer; `bodyLength` receives the
// bytes of its body. Returns the header's length, or -3 when it does not fit.
// Each block's coded bytes for layer l start at data + layerBufferPositions[l];
// with termination on each pass, segmentLengths holds one length per pass of
// every layer, in coding order (as many as the block has passes).
int32_t encodePacketHeader(PacketWriting* writing, const PacketAddress* packet, uint64_t* bodyLength);

// The pieces of a header, as encodePacketHeader puts them together and the
// header measurer (packet_header_measure.h) uses them one block at a time.
// At layer 0: both tag trees of a band part built from its blocks, whose
// Lblock and pass totals start again.
void buildLayerZeroTagTrees(const Tile* tile, PrecinctBand* part);
// The block's inclusion bits (and zero bit-planes at its first inclusion);
// true when it contributes to the layer.
bool writeBlockInclusion(HeaderBitWriter* bits, PrecinctBand* part, uint32_t i, uint32_t j, uint32_t layer);
// The pass count, Lblock growth and lengths of a contributing block.
void writeBlockContribution(HeaderBitWriter* bits, CodeBlock* block, const CodeBlockStyle& style, uint32_t layer);

// Writes one packet: its header, then each contributing block's bytes.
int writePacket(PacketWriting* writing, const PacketAddress* packet);

// Writes every packet of the tile in its progression order.
int writeTilePackets(const ImageGeometry* geometry, const MemoryCallbacks* memory, PacketWriting* writing);

}  // namespace corvane
