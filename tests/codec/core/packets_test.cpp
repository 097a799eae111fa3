// Packet headers and progressions: the header bit coding, tag trees, and
// packets written by the packet writer read back by the packet reader in every
// progression order.
#include <gtest/gtest.h>

#include <random>

#include "codestream_builder.h"
#include "core/decoder/decoder_instance.h"
#include "core/decoder/decoder_headers.h"
#include "core/packets/header_bits.h"
#include "core/packets/packet_header_decoder.h"
#include "core/packets/packet_reader.h"
#include "core/packets/packet_writer.h"
#include "memory_stream.h"

using namespace testsupport;
using namespace corvane;

namespace {

// Random bit strings of 1 to 300 bits, each bit a one with probability 7 in 8, are written,
// checked for stuffing and read back.
TEST(HeaderBits, StuffedBitsRoundTripAndFollowEvery0xFF) {
    std::mt19937 random(7);
    for (int run = 0; run < 50; ++run) {
        std::vector<int> bits(1 + random() % 300);
        // Long runs of ones make 0xFF bytes likely.
        for (int& bit : bits) bit = (random() % 8) != 0;
        // 300 bits take 38 bytes before stuffing, well within 100.
        std::vector<uint8_t> buffer(100);
        HeaderBitWriter writer;
        headerBitsStartWriting(&writer, buffer.data(), static_cast<uint32_t>(buffer.size()));
        for (int bit : bits) writeHeaderBit(&writer, static_cast<uint32_t>(bit));
        int32_t length = headerBitsFinishWriting(&writer);
        ASSERT_GT(length, 0);
        // Every 0xFF must be followed by a byte whose top bit is zero, the stuffed bit.
        for (int32_t i = 0; i + 1 < length; ++i) {
            if (buffer[i] == 0xFF) {
                EXPECT_EQ(buffer[i + 1] & 0x80, 0);
            }
        }
        // The writer never ends on 0xFF, since a reader would take the next byte as carrying a
        // stuffed bit.
        EXPECT_NE(buffer[length - 1], 0xFF);
        HeaderBitReader reader;
        headerBitsStart(&reader, buffer.data(), static_cast<uint32_t>(length));
        for (int bit : bits) ASSERT_EQ(readHeaderBit(&reader), bit);
        // The reader reports exactly the bytes the writer produced, stuffing included.
        EXPECT_EQ(headerBitsFinish(&reader), static_cast<uint32_t>(length));
    }
}

TEST(HeaderBits, AHeaderWhoseLastFullByteIs0xFFTakesOneMoreByte) {
    std::vector<uint8_t> buffer(4);
    HeaderBitWriter writer;
    headerBitsStartWriting(&writer, buffer.data(), 4);
    writeHeaderBits(&writer, 0xFF, 8);
    // Eight ones fill the first byte with 0xFF, so finishing must add a zero byte: 2 bytes.
    EXPECT_EQ(headerBitsFinishWriting(&writer), 2);
    EXPECT_EQ(buffer[1], 0x00);
    HeaderBitReader reader;
    const uint8_t data[] = {0xFF, 0x00, 0xAA};
    headerBitsStart(&reader, data, 3);
    EXPECT_EQ(readHeaderBits(&reader, 8, 0), 0xFFu);
    // The reader consumes the stuffed 0x00 after 0xFF but stops before 0xAA.
    EXPECT_EQ(headerBitsFinish(&reader), 2u);
}

TEST(HeaderBits, AMarkerAfter0xFFEndsTheBits) {
    const uint8_t data[] = {0xFF, 0x92};
    HeaderBitReader reader;
    headerBitsStart(&reader, data, 2);
    // 0x92 has its top bit set, so after 0xFF it cannot be a stuffed byte and ends the bits.
    EXPECT_EQ(readHeaderBits(&reader, 8, 0), 0xFFu);
    EXPECT_EQ(readHeaderBit(&reader), -1);
    // Once ended, every further read keeps returning -1.
    EXPECT_EQ(readHeaderBit(&reader), -1);
}

// For several grid shapes, leaves holding 0 to 5 are coded against thresholds 1 to 6, leaf by leaf
// in raster order, and the decoder must follow bit for bit.
TEST(TagTreeCoding, DecoderFollowsTheEncoderLayerByLayer) {
    std::mt19937 random(11);
    for (auto [width, height] : {std::pair<uint32_t, uint32_t>{1, 1}, {3, 2}, {5, 7}, {16, 1}, {9, 9}}) {
        uint32_t levels;
        uint64_t nodes;
        // Gives the number of levels and the total node count for the storage vectors.
        tagTreeSize(width, height, &levels, &nodes);
        std::vector<TagTreeLevel> encoderLevels(levels), decoderLevels(levels);
        std::vector<uint32_t> encoderNodes(nodes), encoderValues(nodes), decoderNodes(nodes), decoderValues(nodes);
        TagTree encoder{0, 0, 0, 0, encoderLevels.data(), encoderNodes.data(), encoderValues.data()};
        TagTree decoder{0, 0, 0, 0, decoderLevels.data(), decoderNodes.data(), decoderValues.data()};
        tagTreeLayOut(&encoder, width, height);
        tagTreeLayOut(&decoder, width, height);
        // Leaves are filled in row-major order before tagTreeBuild, which must see them.
        for (uint32_t k = 0; k < width * height; ++k) encoderValues[k] = random() % 6;
        tagTreeBuild(&encoder);
        tagTreeReset(&decoder);
        std::vector<uint8_t> buffer(4096);
        HeaderBitWriter writer;
        headerBitsStartWriting(&writer, buffer.data(), static_cast<uint32_t>(buffer.size()));
        // The decoding loop below must make its calls in this same order, since all the trees'
        // bits share one stream.
        for (uint32_t layer = 0; layer < 6; ++layer)
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x) tagTreeEncode(&encoder, &writer, x, y, layer + 1);
        int32_t length = headerBitsFinishWriting(&writer);
        ASSERT_GT(length, 0);
        HeaderBitReader reader;
        headerBitsStart(&reader, buffer.data(), static_cast<uint32_t>(length));
        for (uint32_t layer = 0; layer < 6; ++layer) {
            for (uint32_t y = 0; y < height; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    // 99 is a sentinel to show whether the decoder set the value.
                    uint32_t value = 99;
                    int below = tagTreeDecode(&decoder, &reader, x, y, layer + 1, 0, &value);
                    uint32_t expected = encoderValues[y * width + x];
                    // Threshold layer + 1 is passed, so a leaf is below it exactly when its value
                    // is at most layer; for example value 2 is first reported at layer 2.
                    EXPECT_EQ(below, expected <= layer ? 1 : 0);
                    if (below) {
                        EXPECT_EQ(value, expected);
                    }
                }
            }
        }
    }
}

// A decoder instance opened on a generated main header gives the tile records
// that packets are written from and read into.
class PacketRoundTrip : public ::testing::Test {
protected:
    // Builds SOC, SIZ, COD and QCD only; callers append the tile-parts and EOC. The 37x23 image
    // starts at offset (3, 1) within one 64x64 tile.
    std::vector<uint8_t> header(uint32_t order, bool sop, bool eph, CodingStyle style, uint32_t components) {
        ImageDescription image;
        image.width = 37;
        image.height = 23;
        image.offsetX = 3;
        image.offsetY = 1;
        image.tileWidth = 64;
        image.tileHeight = 64;
        image.components = components;
        style.progression = order;
        // SOP and EPH are ORed onto the scod bits the style already carries, keeping bit 1 for
        // explicit precincts.
        style.scod |= (sop ? 2 : 0) | (eph ? 4 : 0);
        ByteWriter writer;
        writer.u16(SOC).segment(SIZ, sizBody(image)).segment(COD, codBody(style)).segment(QCD, qcdBody(style.levels));
        return writer.data();
    }
};

struct ByteSinkContext {
    std::vector<uint8_t>* bytes;
};

// Appends whatever the packet writer passes on and always reports success.
int appendBytes(void* context, const uint8_t* data, uint32_t length) {
    auto* sink = static_cast<ByteSinkContext*>(context);
    sink->bytes->insert(sink->bytes->end(), data, data + length);
    return 0;
}

// Visits blocks by component, resolution, precinct, band and block; both tiles are visited in the
// same order, so equal indices pair a written block with its read one.
template <typename Visit>
void forEachBlock(Tile* tile, uint32_t components, Visit visit) {
    for (uint32_t c = 0; c < components; ++c) {
        TileComponent* tc = &tile->components[c];
        for (uint32_t r = 0; r <= tc->levels; ++r) {
            Resolution* resolution = &tc->resolutions[r];
            for (uint32_t p = 0; p < resolution->precinctsAcross * resolution->precinctsDown; ++p) {
                for (uint32_t b = 0; b < resolution->bandCount; ++b) {
                    PrecinctBand* part = &resolution->precincts[p].bands[b];
                    for (uint32_t k = 0; k < part->blocksAcross * part->blocksDown; ++k)
                        visit(&part->codeBlocks[k]);
                }
            }
        }
    }
}

// Packets are written from random block contributions for each case, wrapped in a tile-part, read
// back by a second decoder, and compared block by block and layer by layer.
TEST_F(PacketRoundTrip, EveryProgressionOrderReadsBackWhatWasWritten) {
    struct Case {
        uint32_t order;
        bool sop, eph, terminate;
        std::vector<uint8_t> precincts;
        // Limits the passes drawn per layer; the termination cases use 4 except the last.
        uint32_t mostPassesPerLayer;
    };
    // The last case's headers carry a length per pass and outgrow the reader's
    // work buffer of 512 + 10 bytes per code-block.
    const Case cases[] = {
        {0, false, false, false, {}, 40},                {1, true, false, false, {0x22, 0x33, 0x44}, 40},
        {2, false, true, true, {0x11, 0x22, 0x33}, 4},   {3, true, true, false, {0x21, 0x32, 0x43}, 40},
        {4, false, false, true, {0x33, 0x33, 0x44}, 4},  {2, true, true, false, {}, 40},
        {0, true, true, true, {}, 60},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        const uint32_t components = 2, layers = 3;
        CodingStyle style;
        style.layers = layers;
        style.levels = 2;
        style.blockWidthExponent = 3;
        style.blockHeightExponent = 2;
        style.blockStyle = c.terminate ? 4 : 0;
        // Explicit precinct sizes need scod bit 1; an empty list keeps the default precincts.
        if (!c.precincts.empty()) {
            style.scod = 1;
            style.precincts = c.precincts;
        }
        std::vector<uint8_t> mainHeader = header(c.order, c.sop, c.eph, style, components);

        // The writing side: random contributions for every block.
        ByteWriter writerBytes;
        writerBytes.bytes(mainHeader);
        MemoryStream writerStream{finishCodestream(writerBytes).data()};
        CountingMemory writerMemory;
        JP2_Decompress_Handle writer = nullptr;
        ASSERT_EQ(startDecoder(writerStream, writerMemory, &writer), JP2_OK);
        Tile* tile = &writer->geometry->tiles[0];
        std::vector<std::vector<uint8_t>> blockBytes;
        // Block byte vectors are appended in visit order; their data pointers are handed out only
        // after this loop has finished.
        blockBytes.reserve(10000);
        forEachBlock(tile, components, [&](CodeBlock* block) {
            blockBytes.emplace_back();
            std::vector<uint8_t>& bytes = blockBytes.back();
            uint32_t pass = 0;
            block->zeroBitPlanes = random() % 5;
            for (uint32_t l = 0; l < layers; ++l) {
                // One layer in three gets no passes, so blocks skip layers and some never appear.
                uint32_t passes = random() % 3 == 0 ? 0 : 1 + random() % c.mostPassesPerLayer;
                // Drops a layer that would push the pass count past the segment list, keeping
                // segmentLengths indices in range.
                if (c.terminate && pass + passes > kCodeBlockSegmentCapacity) passes = 0;
                block->layerPasses[l] = passes;
                // Where this layer's bytes start in the block's own buffer, compared against
                // later.
                block->layerBufferPositions[l] = static_cast<uint32_t>(bytes.size());
                uint32_t length = 0;
                for (uint32_t k = 0; k < passes; ++k) {
                    // A third of passes are empty; the rest are below 20 bytes, or below 3000 one
                    // time in five.
                    uint32_t passLength = random() % 3 == 0 ? 0 : random() % (random() % 5 == 0 ? 3000 : 20);
                    if (c.terminate) block->segmentLengths[pass + k] = passLength;
                    length += passLength;
                }
                pass += passes;
                block->layerBytes[l] = length;
                for (uint32_t k = 0; k < length; ++k) bytes.push_back(static_cast<uint8_t>(random()));
            }
        });
        size_t index = 0;
        // A second walk in the same order gives each block the buffer filled for it.
        forEachBlock(tile, components, [&](CodeBlock* block) { block->data = blockBytes[index++].data(); });
        std::vector<uint8_t> packets;
        ByteSinkContext sinkContext{&packets};
        std::vector<uint8_t> headerBuffer(1 << 16);
        PacketWriting writing{tile, headerBuffer.data(), static_cast<uint32_t>(headerBuffer.size()), 0,
                              PacketSink{appendBytes, &sinkContext}};
        // Writes every packet of the tile in the case's progression order through appendBytes.
        ASSERT_EQ(writeTilePackets(writer->geometry, &writer->memory, &writing), JP2_OK);

        // The reading side: the same main header, one tile-part holding the packets.
        ByteWriter stream;
        stream.bytes(mainHeader);
        // Offset where the tile-part begins, needed to parse its header and check the end
        // position.
        size_t sot = stream.data().size();
        // The tile-part length counts the 12-byte SOT segment, the 2-byte SOD marker and the
        // packets, so 14 + packets.size().
        tilePart(stream, 0, static_cast<uint32_t>(14 + packets.size())).u16(SOD).bytes(packets).u16(EOC);
        MemoryStream readerStream{stream.data()};
        CountingMemory readerMemory;
        JP2_Decompress_Handle reader = nullptr;
        ASSERT_EQ(startDecoder(readerStream, readerMemory, &reader), JP2_OK);
        TilePart part;
        ASSERT_EQ(parseTilePartHeader(reader, sot, &part), JP2_OK);
        Tile* readTile = &reader->geometry->tiles[0];
        PacketReading reading{reader->reader, reader->geometry, reader->memory, 0};
        // Packet positions must be prepared from the tile-part before its packets are read.
        ASSERT_EQ(preparePacketPositions(&reading, readTile, &part), JP2_OK);
        ASSERT_EQ(readTilePartPackets(&reading, readTile), JP2_OK);
        // The reader must stop exactly at the end of the packets, having consumed all of them.
        EXPECT_EQ(readTile->positions.bodyPosition, sot + 14 + packets.size());

        std::vector<CodeBlock*> written, read;
        forEachBlock(tile, components, [&](CodeBlock* block) { written.push_back(block); });
        forEachBlock(readTile, components, [&](CodeBlock* block) { read.push_back(block); });
        ASSERT_EQ(written.size(), read.size());
        for (size_t k = 0; k < written.size(); ++k) {
            uint32_t passes = 0;
            for (uint32_t l = 0; l < layers; ++l) {
                ASSERT_EQ(read[k]->layerPasses[l], written[k]->layerPasses[l]) << "block " << k << " layer " << l;
                ASSERT_EQ(read[k]->layerBytes[l], written[k]->layerBytes[l]) << "block " << k << " layer " << l;
                passes += written[k]->layerPasses[l];
                // Each read byte is looked up at the stream offset the reader recorded, so offsets
                // as well as lengths are checked.
                for (uint32_t i = 0; i < read[k]->layerBytes[l]; ++i) {
                    ASSERT_EQ(stream.data()[read[k]->layerStreamOffsets[l] + i],
                              written[k]->data[written[k]->layerBufferPositions[l] + i]);
                }
            }
            // A block included in no layer never has its zero bit-plane count coded, so it is
            // compared only for blocks with passes.
            if (passes) {
                EXPECT_EQ(read[k]->zeroBitPlanes, written[k]->zeroBitPlanes);
            }
            // Segment lengths travel in the headers only when each pass is terminated.
            if (c.terminate) {
                for (uint32_t s = 0; s < passes; ++s) EXPECT_EQ(read[k]->segmentLengths[s], written[k]->segmentLengths[s]);
            }
        }
        EXPECT_EQ(JP2_Decompress_End(reader), JP2_OK);
        EXPECT_EQ(JP2_Decompress_End(writer), JP2_OK);
    }
}

}  // namespace
