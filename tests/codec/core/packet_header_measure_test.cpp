// The incremental measurement of layer-0 packet headers gives, after every
// change of one block's contribution, the length encodePacketHeader writes.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "codestream_builder.h"
#include "core/decoder/decoder_instance.h"
#include "core/packets/packet_header_measure.h"
#include "memory_stream.h"

using namespace testsupport;
using namespace corvane;

namespace {

// One parameter set for the measurement test: blockExponent sets both code-block exponents, levels
// the decomposition levels, and scod and blockStyle go straight into the coding style, where bit 4
// of blockStyle turns on termination on each pass.
struct MeasureCase {
    const char* name;
    uint32_t blockExponent, levels, scod, blockStyle;
    // Used only as a modulus, so it may be zero only in the manyOnes cases, whose branches never
    // take it.
    uint32_t lengthRange;  // contributions up to this many bytes
    bool manyOnes;         // pass counts and lengths full of one bits, for 0xFF bytes
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const MeasureCase& c, std::ostream* out) {
    *out << c.name;
}

class HeaderMeasure : public ::testing::TestWithParam<MeasureCase> {};

// Each resolution of component 0 is measured once, then changed 300 times, one random block at a
// time; after each change the remeasured length must equal the byte count encodePacketHeader
// writes for the same state.
TEST_P(HeaderMeasure, FollowsEveryChangeExactly) {
    const MeasureCase& c = GetParam();
    ImageDescription image;
    image.width = 70;
    image.height = 53;
    image.tileWidth = 128;
    image.tileHeight = 128;
    CodingStyle style;
    style.levels = c.levels;
    style.blockWidthExponent = c.blockExponent;
    style.blockHeightExponent = c.blockExponent;
    style.scod = c.scod;
    style.blockStyle = c.blockStyle;
    ByteWriter writer = mainHeader(image, style);
    // The decoder is opened only to build the tile, resolution, precinct and code-block records
    // that the header code reads.
    MemoryStream stream{finishCodestream(writer).data()};
    CountingMemory memory;
    JP2_Decompress_Handle handle = nullptr;
    ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
    // A 70x53 image fits inside one 128x128 tile, so tiles[0] holds every block.
    Tile* tile = &handle->geometry->tiles[0];
    std::vector<uint8_t> buffer(1 << 18);
    // The sink is empty: the headers are only written into buffer and counted, never passed on.
    PacketWriting measuring{tile, buffer.data(), static_cast<uint32_t>(buffer.size()), 0, PacketSink{nullptr, nullptr}};
    // A fixed seed makes every failing step reproducible.
    std::mt19937 random(29);
    // A deque never moves its elements when it grows at the back, so the segmentLengths pointers
    // handed to blocks stay valid across resolutions.
    std::deque<std::vector<uint32_t>> segments;
    bool terminate = (c.blockStyle & 4) != 0;

    uint32_t changes = 0, stuffedBytes = 0;
    // The bound is inclusive: levels decompositions give levels + 1 resolutions.
    for (uint32_t r = 0; r <= c.levels; ++r) {
        Resolution* resolution = &tile->components[0].resolutions[r];
        PacketAddress address{0, r, 0, 0};
        Precinct* precinct = &resolution->precincts[0];
        std::vector<CodeBlock*> blocks;
        // Gathers the blocks of every band of precinct 0 so a change can pick any of them.
        for (uint32_t b = 0; b < resolution->bandCount; ++b)
            for (uint32_t k = 0; k < precinct->bands[b].blocksAcross * precinct->bands[b].blocksDown; ++k)
                blocks.push_back(&precinct->bands[b].codeBlocks[k]);
        for (CodeBlock* block : blocks) {
            // With manyOnes the zero bit-plane counts stay below 3.
            block->zeroBitPlanes = c.manyOnes ? random() % 3 : random() % 12;
            block->layerPasses[0] = 0;
            block->layerBytes[0] = 0;
            // 200 entries are more than the 169 passes at most drawn below (30 + 139).
            segments.emplace_back(200, 0);
            block->segmentLengths = segments.back().data();
        }
        uint32_t length;
        // The full measurement must come first; remeasureLayerZeroHeader updates the length it
        // leaves behind.
        ASSERT_EQ(measureLayerZeroHeader(&measuring, &address, &length), JP2_OK);
        for (int step = 0; step < 300; ++step) {
            CodeBlock* block = blocks[random() % blocks.size()];
            // One change in five drops the block to no contribution, so leaving a packet is
            // measured as well as entering it.
            if (random() % 5 == 0) {
                block->layerPasses[0] = 0;
                block->layerBytes[0] = 0;
            } else {
                uint32_t passes = c.manyOnes ? 30 + random() % 140 : 1 + random() % 40;
                block->layerPasses[0] = passes;
                uint32_t bytes = 0;
                for (uint32_t p = 0; p < passes; ++p) {
                    // (1 << k) - 1 gives lengths of all one bits, from 0 up to 2047.
                    uint32_t segment = c.manyOnes ? (1u << (random() % 12)) - 1 : random() % c.lengthRange;
                    block->segmentLengths[p] = segment;
                    bytes += segment;
                }
                // With termination, the layer length must be the sum of the segment lengths;
                // otherwise it is drawn on its own, 255 with manyOnes.
                block->layerBytes[0] = terminate ? bytes : (c.manyOnes ? 255 : 1 + random() % c.lengthRange);
            }
            // Remeasures after the change of this one block only.
            ASSERT_EQ(remeasureLayerZeroHeader(&measuring, &address, block, &length), JP2_OK);
            uint64_t body;
            // The complete encode is the reference the measured length is checked against.
            int32_t written = encodePacketHeader(&measuring, &address, &body);
            ASSERT_GE(written, 0);
            ASSERT_EQ(length, static_cast<uint32_t>(written)) << "resolution " << r << " step " << step;
            ++changes;
            // Counts each 0xFF followed by a byte whose top bit is clear, which is how a stuffed
            // byte appears.
            for (int32_t i = 0; i + 1 < written; ++i) stuffedBytes += buffer[i] == 0xFF && buffer[i + 1] < 0x80;
        }
    }
    EXPECT_GT(changes, 0u);
    if (c.manyOnes) {
        // The manyOnes cases exist to produce stuffing, so they must have met at least one stuffed
        // byte.
        EXPECT_GT(stuffedBytes, 0u);
    }
    EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, HeaderMeasure,
    ::testing::Values(MeasureCase{"SmallBlocks", 2, 2, 0, 0, 5000, false},
                      MeasureCase{"SopAndEph", 3, 1, 6, 0, 300, false},
                      MeasureCase{"TerminationOnEachPass", 3, 2, 0, 4, 90, false},
                      MeasureCase{"StuffedBytes", 2, 1, 0, 0, 0, true},
                      MeasureCase{"StuffedBytesTerminated", 3, 0, 4, 4, 0, true}),
    [](const ::testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

// Every block asks for 3 passes and 1000 bytes, which makes a header far longer than the 8-byte
// buffer; the measurement must fail with the same status as the writer.
TEST(HeaderMeasureLimits, AHeaderTooLongForTheBufferIsRefusedAsTheWriterRefusesIt) {
    ImageDescription image;
    image.width = 32;
    image.height = 32;
    image.tileWidth = 32;
    image.tileHeight = 32;
    CodingStyle style;
    style.levels = 0;
    style.blockWidthExponent = 2;
    style.blockHeightExponent = 2;
    ByteWriter writer = mainHeader(image, style);
    MemoryStream stream{finishCodestream(writer).data()};
    CountingMemory memory;
    JP2_Decompress_Handle handle = nullptr;
    ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
    Tile* tile = &handle->geometry->tiles[0];
    std::vector<uint8_t> buffer(8);
    PacketWriting measuring{tile, buffer.data(), static_cast<uint32_t>(buffer.size()), 0, PacketSink{nullptr, nullptr}};
    PrecinctBand* part = &tile->components[0].resolutions[0].precincts[0].bands[0];
    for (uint32_t k = 0; k < part->blocksAcross * part->blocksDown; ++k) {
        part->codeBlocks[k].layerPasses[0] = 3;
        part->codeBlocks[k].layerBytes[0] = 1000;
    }
    PacketAddress address{0, 0, 0, 0};
    uint32_t length;
    uint64_t body;
    EXPECT_EQ(encodePacketHeader(&measuring, &address, &body), JP2_ERROR_BUFFER_FULL);
    // The full measurement is checked against the writer's refusal, not against a length.
    EXPECT_EQ(measureLayerZeroHeader(&measuring, &address, &length), JP2_ERROR_BUFFER_FULL);
    EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
}

}  // namespace
