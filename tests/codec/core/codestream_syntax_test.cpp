// Main-header and tile-part-header parsing: what each segment accepts and refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codestream_builder.h"
#include "core/decoder/decoder_instance.h"
#include "core/decoder/decoder_headers.h"
#include "memory_stream.h"

using namespace testsupport;

namespace {

struct HeaderCase {
    std::string name;
    std::function<std::vector<uint8_t>()> build;
    int32_t expected;
};

// Builds the default main header for the given image and style, appends one extra segment with the
// given marker and body, and lets finishCodestream close the stream. The extra segment therefore
// sits after every segment mainHeader wrote and before anything finishCodestream adds, so it is
// read as part of the main header.
std::vector<uint8_t> withSegment(uint32_t marker, const std::vector<uint8_t>& body, const ImageDescription& image = {},
                                 const CodingStyle& style = {}) {
    ByteWriter writer = mainHeader(image, style);
    writer.segment(marker, body);
    return finishCodestream(writer).data();
}

// Places the segment inside the header of a tile-part for tile 0 whose Psot is 0. SOD, four zero
// bytes and EOC are written by hand instead of calling finishCodestream, so the stream ends right
// after this single tile-part.
std::vector<uint8_t> withTilePartSegment(uint32_t marker, const std::vector<uint8_t>& body,
                                         const ImageDescription& image = {}) {
    ByteWriter writer = mainHeader(image);
    tilePart(writer, 0, 0);
    writer.segment(marker, body).u16(SOD).u32(0).u16(EOC);
    return writer.data();
}

// Writes the main header segment by segment so that COD comes from the given style. QCD is always
// qcdBody(2); the 32-level case builds its own header with qcdBody(32) instead of calling this.
std::vector<uint8_t> withCoding(const CodingStyle& style, const ImageDescription& image = {}) {
    ByteWriter writer;
    writer.u16(SOC).segment(SIZ, sizBody(image)).segment(COD, codBody(style)).segment(QCD, qcdBody(2));
    return finishCodestream(writer).data();
}

// Varies only the SIZ contents; the coding style stays at its defaults.
std::vector<uint8_t> withImage(const ImageDescription& image) {
    ByteWriter writer = mainHeader(image);
    return finishCodestream(writer).data();
}

// Sets scod to 1 together with the precinct bytes; every precinct case in the table is built
// through this pairing.
CodingStyle precinctStyle(std::vector<uint8_t> precincts) {
    CodingStyle style;
    style.scod = 1;
    style.precincts = std::move(precincts);
    return style;
}

// Returns the whole table; each case builds its bytes only when its test runs, so one case never
// sees another's stream.
std::vector<HeaderCase> headerCases() {
    // A three-component description, captured by copy into the two component-transform cases that
    // need more than one component.
    ImageDescription three;
    three.components = 3;
    // Precinct bytes hold two exponents each, one per nibble. A zero nibble is refused in the
    // second byte, which is resolution 1 ({0x77, 0x70, 0x77}), and accepted in the first byte,
    // which is resolution 0 ({0x00, 0x11, 0x77}). The 70000-tile case breaks the 65535-tile limit,
    // while the 4096-tile case stays under it and is refused because it has more tile-components
    // than the stream has bytes.
    return {
        {"minimal stream opens", [] { ByteWriter w = mainHeader(); return finishCodestream(w).data(); }, JP2_OK},
        {"first marker not SOC",
         [] { auto d = withImage({}); d[1] = 0x4E; return d; }, JP2_ERROR_MALFORMED},
        {"second marker not SIZ",
         [] { auto d = withImage({}); d[3] = 0x52; return d; }, JP2_ERROR_MALFORMED},
        {"TLM in the main header", [] { return withSegment(TLM, {0, 0}); }, JP2_ERROR_UNSUPPORTED},
        {"PLM in the main header", [] { return withSegment(PLM, {0}); }, JP2_ERROR_UNSUPPORTED},
        {"CRG in the main header", [] { return withSegment(CRG, {0, 0, 0, 0}); }, JP2_ERROR_UNSUPPORTED},
        {"PLT in the main header", [] { return withSegment(PLT, {0}); }, JP2_ERROR_MALFORMED},
        {"PPT in the main header", [] { return withSegment(PPT, {0, 0}); }, JP2_ERROR_MALFORMED},
        {"reserved marker FF30", [] { return withSegment(0xFF30, {}); }, JP2_ERROR_UNSUPPORTED},
        {"code below the marker range", [] { return withSegment(0x1234, {}); }, JP2_ERROR_UNSUPPORTED},
        {"unlisted marker inside the range", [] { return withSegment(0xFF70, {}); }, JP2_ERROR_UNSUPPORTED},
        {"SOD in the main header", [] { return withSegment(SOD, {}); }, JP2_ERROR_MALFORMED},
        {"second SIZ", [] { return withSegment(SIZ, sizBody({})); }, JP2_ERROR_MALFORMED},
        {"COD without precincts but Lcod 13",
         [] {
             // The default style writes no precinct bytes, so this one trailing byte makes Lcod
             // longer than the style implies, and the parser must refuse the segment rather than
             // skip the byte.
             auto body = codBody({});
             body.push_back(0xFF);
             return withSegment(COD, body);
         },
         JP2_ERROR_MALFORMED},
        {"COD progression order 5", [] { CodingStyle s; s.progression = 5; return withCoding(s); },
         JP2_ERROR_MALFORMED},
        {"COD with zero layers", [] { CodingStyle s; s.layers = 0; return withCoding(s); }, JP2_ERROR_MALFORMED},
        {"COD with 33 levels", [] { CodingStyle s; s.levels = 33; return withCoding(s); }, JP2_ERROR_MALFORMED},
        {"COD with 32 levels", [] {
             // 32 is the largest accepted level count, since the previous case refuses 33. QCD is
             // built with qcdBody(32) rather than withCoding's qcdBody(2) because a QCD with fewer
             // bands than the levels need is refused on its own, as a later case shows.
             CodingStyle s;
             s.levels = 32;
             ByteWriter w;
             w.u16(SOC).segment(SIZ, sizBody({})).segment(COD, codBody(s)).segment(QCD, qcdBody(32));
             return finishCodestream(w).data();
         }, JP2_OK},
        {"code-block width exponent 11",
         [] { CodingStyle s; s.blockWidthExponent = 11; s.blockHeightExponent = 2; return withCoding(s); },
         JP2_ERROR_MALFORMED},
        {"code-block exponents summing to 13",
         [] { CodingStyle s; s.blockWidthExponent = 7; s.blockHeightExponent = 6; return withCoding(s); },
         JP2_ERROR_MALFORMED},
        {"code-block 1024 x 4",
         [] { CodingStyle s; s.blockWidthExponent = 10; s.blockHeightExponent = 2; return withCoding(s); },
         JP2_OK},
        {"reserved code-block style bit", [] { CodingStyle s; s.blockStyle = 0x40; return withCoding(s); },
         JP2_ERROR_UNSUPPORTED},
        {"wavelet transform 2", [] { CodingStyle s; s.reversible = 2; return withCoding(s); },
         JP2_ERROR_UNSUPPORTED},
        {"precinct exponent 0 above resolution 0",
         [] { return withCoding(precinctStyle({0x77, 0x70, 0x77})); }, JP2_ERROR_MALFORMED},
        {"precinct exponents 0 at resolution 0", [] { return withCoding(precinctStyle({0x00, 0x11, 0x77})); },
         JP2_OK},
        {"SIZ with XRsiz 2", [] { ImageDescription i; i.sampling = 2; return withImage(i); }, JP2_ERROR_UNSUPPORTED},
        {"SIZ with Lsiz 40", [] {
             // Only SOC and the shortened SIZ are written, with no COD, QCD or EOC, because the
             // length check on SIZ must fail before the parser looks any further.
             ByteWriter w;
             auto body = sizBody({});
             // Drops the final byte of an otherwise valid SIZ body, so the segment is one byte
             // shorter than its own fields require.
             body.pop_back();
             w.u16(SOC).segment(SIZ, body);
             return w.data();
         }, JP2_ERROR_MALFORMED},
        {"SIZ with precision 39", [] { ImageDescription i; i.precision = 39; return withImage(i); },
         JP2_ERROR_MALFORMED},
        {"SIZ with zero tile width", [] { ImageDescription i; i.tileWidth = 0; return withImage(i); },
         JP2_ERROR_MALFORMED},
        {"SIZ with an empty image", [] { ImageDescription i; i.offsetX = 16; return withImage(i); },
         JP2_ERROR_MALFORMED},
        {"tile offset beyond the image offset",
         [] { ImageDescription i; i.offsetX = 2; i.tileOffsetX = 3; return withImage(i); }, JP2_ERROR_TILE_OFFSETS},
        {"first tile ending before the image",
         [] { ImageDescription i; i.offsetX = 8; i.tileWidth = 4; return withImage(i); }, JP2_ERROR_TILE_OFFSETS},
        {"more than 65535 tiles",
         [] { ImageDescription i; i.width = 70000; i.tileWidth = 1; i.height = 1; i.tileHeight = 1; return withImage(i); },
         JP2_ERROR_MALFORMED},
        {"more tile-components than stream bytes",
         [] { ImageDescription i; i.width = 4096; i.tileWidth = 1; i.height = 1; i.tileHeight = 1; return withImage(i); },
         JP2_ERROR_MALFORMED},
        {"a grid of 2^31 x 2^31 in one tile",
         [] {
             // A single tile covers a 2^31 by 2^31 grid, that is 2^62 samples, and the stream is
             // refused. The next case shows that a huge tile size on its own is accepted when the
             // image is only 1 by 1.
             ImageDescription i;
             i.width = i.height = i.tileWidth = i.tileHeight = 0x80000000u;
             return withImage(i);
         },
         JP2_ERROR_MALFORMED},
        {"a tile far wider than the image",
         [] { ImageDescription i; i.width = 1; i.height = 1; i.tileWidth = i.tileHeight = 0xFFFFFFFFu; return withImage(i); },
         JP2_OK},
        {"RGN with Srgn 1", [] { return withSegment(RGN, {0, 1, 5}); }, JP2_ERROR_UNSUPPORTED},
        {"RGN with Srgn 0", [] { return withSegment(RGN, {0, 0, 5}); }, JP2_OK},
        {"RGN for a component not in the image", [] { return withSegment(RGN, {1, 0, 5}); }, JP2_ERROR_MALFORMED},
        {"COM with Rcom 2", [] { return withSegment(COM, {0, 2, 'x'}); }, JP2_ERROR_MALFORMED},
        {"COM with Rcom 1", [] { return withSegment(COM, {0, 1, 'x'}); }, JP2_OK},
        {"COM with Rcom 0", [] { return withSegment(COM, {0, 0, 0xAB}); }, JP2_OK},
        {"QCD of style 1 with Lqcd 7", [] { return withSegment(QCD, {0x41, 0x40, 0x00, 0x00, 0x00}); },
         JP2_ERROR_MALFORMED},
        {"QCD of style 1 with Lqcd 5", [] { return withSegment(QCD, {0x41, 0x40, 0x00}); }, JP2_OK},
        {"QCD of style 3", [] { return withSegment(QCD, {0x43, 0x40, 0x00}); }, JP2_ERROR_MALFORMED},
        {"QCD with fewer bands than the levels need", [] { return withSegment(QCD, {0x40, 0x48, 0x48, 0x48, 0x48}); },
         JP2_ERROR_MALFORMED},
        {"COC for a component not in the image", [] { return withSegment(COC, {1, 0, 2, 4, 4, 0, 1}); },
         JP2_ERROR_MALFORMED},
        {"COC for component 0", [] { return withSegment(COC, {0, 0, 2, 4, 4, 0, 1}); }, JP2_OK},
        {"COC with Lcoc 8", [] { return withSegment(COC, {0, 0, 2, 4, 4, 0}); }, JP2_ERROR_MALFORMED},
        {"QCC for a component not in the image", [] { return withSegment(QCC, {1, 0x41, 0x40, 0x00}); },
         JP2_ERROR_MALFORMED},
        {"QCC of style 1 for component 0", [] { return withSegment(QCC, {0, 0x41, 0x40, 0x00}); }, JP2_OK},
        {"POC starting at a component not in the image", [] { return withSegment(POC, {0, 1, 0, 1, 3, 1, 0}); },
         JP2_ERROR_MALFORMED},
        {"POC with large exclusive ends", [] { return withSegment(POC, {0, 0, 0xFF, 0xFF, 33, 0xFF, 1}); }, JP2_OK},
        {"POC whose length is not whole entries", [] { return withSegment(POC, {0, 0, 0, 1, 3, 1, 0, 0}); },
         JP2_ERROR_MALFORMED},
        {"PPM with Lppm 6", [] { return withSegment(PPM, {0, 0, 0, 0}); }, JP2_ERROR_MALFORMED},
        {"main header without COD",
         [] {
             // COD is left out while SIZ and QCD are present; a missing COD is refused at the end
             // of the main header.
             ByteWriter w;
             w.u16(SOC).segment(SIZ, sizBody({})).segment(QCD, qcdBody(2));
             return finishCodestream(w).data();
         },
         JP2_ERROR_MALFORMED},
        {"main header without QCD",
         [] {
             // QCD is left out while SIZ and COD are present.
             ByteWriter w;
             w.u16(SOC).segment(SIZ, sizBody({})).segment(COD, codBody({}));
             return finishCodestream(w).data();
         },
         JP2_ERROR_MALFORMED},
        {"component transform with one component",
         [] { CodingStyle s; s.transform = 1; return withCoding(s); }, JP2_ERROR_COMPONENT_COUNT},
        {"component transform over differing precisions",
         [three] {
             // The component transform needs three components of equal precision, so this case
             // raises component 1's precision and keeps everything else the same as the accepted
             // three-component case.
             CodingStyle s;
             s.transform = 1;
             ByteWriter w;
             auto siz = sizBody(three);
             siz[36 + 3] = 11;  // Ssiz of component 1
             w.u16(SOC).segment(SIZ, siz).segment(COD, codBody(s)).segment(QCD, qcdBody(2));
             return finishCodestream(w).data();
         },
         JP2_ERROR_COMPONENT_PRECISION},
        {"component transform over three equal components",
         [three] { CodingStyle s; s.transform = 1; return withCoding(s, three); }, JP2_OK},
        {"component transform 2", [] { CodingStyle s; s.transform = 2; return withCoding(s); },
         JP2_ERROR_UNSUPPORTED},
        {"header running past the end of the data",
         [] { auto d = mainHeader().data(); return d; }, kStreamEnded},
    };
}

// A parameter-only fixture; each HeaderCase becomes its own named test.
class HeaderCaseTest : public ::testing::TestWithParam<HeaderCase> {};

// Runs startDecoder on one case and compares its status. It then ends whatever handle exists and
// requires that no block stays live in CountingMemory. Leaks are therefore checked on refused
// starts as well as successful ones.
TEST_P(HeaderCaseTest, StartAnswersTheExpectedStatusAndEndReleasesEverything) {
    MemoryStream stream{GetParam().build()};
    CountingMemory memory;
    JP2_Decompress_Handle handle = nullptr;
    EXPECT_EQ(startDecoder(stream, memory, &handle), GetParam().expected);
    // A failed start may still return a handle (the allocation-failure test in the interface file
    // shows this), so End runs whenever one was returned.
    if (handle) {
        EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
    }
    EXPECT_TRUE(memory.live.empty());
}

INSTANTIATE_TEST_SUITE_P(Segments, HeaderCaseTest, ::testing::ValuesIn(headerCases()),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) {
                             std::string name;
                             // gtest only accepts letters, digits and underscores in parameter
                             // names, so every other character becomes '_'. For example "COD with
                             // 33 levels" becomes COD_with_33_levels. Names must also stay
                             // distinct after this mapping.
                             for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Tile-part headers are parsed by the decoding pipeline; these drive the parser
// directly on an opened instance.
class TilePartTest : public ::testing::Test {
protected:
    // ASSERT_EQ inside a void helper returns only from open, not from the calling test. A test
    // that goes on after a failed open works with a null handle_.
    void open(std::vector<uint8_t> bytes) {
        stream_.bytes = std::move(bytes);
        ASSERT_EQ(startDecoder(stream_, memory_, &handle_), JP2_OK);
    }
    // Only ends the fixture's own handle; the loop test below keeps handle_ null and ends its
    // handles itself.
    void TearDown() override {
        if (handle_) {
            EXPECT_EQ(JP2_Decompress_End(handle_), JP2_OK);
        }
    }
    // Parses the tile-part header that starts at the given byte offset of the stream and fills
    // part.
    int32_t parseAt(uint64_t offset, corvane::TilePart* part) {
        return corvane::parseTilePartHeader(handle_, offset, part);
    }
    // The offset of the first SOT, which startDecoder records while it reads the main header.
    uint64_t firstTilePart() const { return handle_->geometry->firstTilePartOffset; }

    MemoryStream stream_;
    CountingMemory memory_;
    JP2_Decompress_Handle handle_ = nullptr;
};

// Each marker is put into the header of a tile-part, and the parse result is compared. Results
// differ from the main header: PLT is unsupported here but malformed there, PPT is accepted here
// but malformed there, and TLM is malformed here but unsupported there.
TEST_F(TilePartTest, SegmentsRefusedOrMisplacedInTilePartHeaders) {
    struct Case {
        uint32_t marker;
        std::vector<uint8_t> body;
        int32_t expected;
    };
    const Case cases[] = {
        {PLT, {0, 0x05}, JP2_ERROR_UNSUPPORTED},
        {CRG, {0, 0, 0, 0}, JP2_ERROR_UNSUPPORTED},
        {EPH, {}, JP2_ERROR_UNSUPPORTED},
        {PPM, {0, 0, 0, 0, 0}, JP2_ERROR_MALFORMED},
        {TLM, {0, 0}, JP2_ERROR_MALFORMED},
        {SOT, {0, 0, 0, 0, 0, 0, 0, 0}, JP2_ERROR_MALFORMED},
        {COM, {0, 1, 'a'}, JP2_OK},
        {PPT, {0, 0xC0}, JP2_OK},
    };
    // Every case gets its own stream, memory and handle, so a refused segment cannot leave state
    // behind for the next case.
    for (const Case& c : cases) {
        // Adds the marker value to any failure message from this case.
        SCOPED_TRACE(c.marker);
        MemoryStream stream{withTilePartSegment(c.marker, c.body)};
        CountingMemory memory;
        JP2_Decompress_Handle handle = nullptr;
        ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
        corvane::TilePart part;
        EXPECT_EQ(corvane::parseTilePartHeader(handle, handle->geometry->firstTilePartOffset, &part), c.expected);
        EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
    }
}

// With tileWidth 8 there are two tiles. The first tile-part names tile 1 with Psot 14. That covers
// the 12-byte SOT segment and the 2-byte SOD, so the tile-part ends exactly where the second one
// starts and carries no data. The second tile-part names tile 2, which does not exist.
TEST_F(TilePartTest, TileIndexMustNameATileAndPsotZeroEndsTheStream) {
    ImageDescription image;
    image.tileWidth = 8;  // two tiles
    ByteWriter writer = mainHeader(image);
    size_t first = writer.data().size();
    tilePart(writer, 1, 14).u16(SOD);
    size_t second = writer.data().size();
    tilePart(writer, 2, 0).u16(SOD).u16(EOC);
    open(writer.data());

    corvane::TilePart part;
    ASSERT_EQ(parseAt(first, &part), JP2_OK);
    EXPECT_EQ(part.tile, 1u);
    // first + 14 equals second, so nextTilePart is the start offset plus Psot.
    EXPECT_EQ(part.nextTilePart, second);
    // The data starts right after SOD, and with no data bytes that is the same offset as the next
    // tile-part.
    EXPECT_EQ(part.dataStart, second);
    EXPECT_EQ(parseAt(second, &part), JP2_ERROR_MALFORMED);
}

// The main header's POC has a last byte of 4, and the two tile-part POCs have 2 and 3. The
// combined list reads 2, 3, 4, so the tile's entries come first, in the order they appear, and the
// main header's entry follows them.
TEST_F(TilePartTest, TilePartPocEntriesComeBeforeMainHeaderEntries) {
    ByteWriter writer = mainHeader();
    writer.segment(POC, {0, 0, 0, 1, 3, 1, 4});
    size_t first = writer.data().size();
    tilePart(writer, 0, 0);
    writer.segment(POC, {1, 0, 0, 2, 3, 1, 2}).segment(POC, {2, 0, 0, 3, 3, 1, 3}).u16(SOD).u16(EOC);
    open(writer.data());

    corvane::TilePart part;
    ASSERT_EQ(parseAt(first, &part), JP2_OK);
    // Psot 0 leaves nextTilePart at 0.
    EXPECT_EQ(part.nextTilePart, 0u);
    const corvane::Tile* tile = &handle_->geometry->tiles[0];
    const corvane::ProgressionChanges* main = &handle_->geometry->progressionChanges;
    // The count spans both lists: two tile entries plus one main-header entry.
    ASSERT_EQ(corvane::progressionChangeCount(&tile->progressionChanges, main), 3u);
    const uint32_t expectedOrders[] = {2, 3, 4};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(corvane::progressionChangeAt(&tile->progressionChanges, main, i)->order, expectedOrders[i]);
}

// Two tile-parts of tile 0; the fourth argument of tilePart is 0 and then 1, and the last argument
// is 2 for both. The first has Psot 14, so the second starts right after its SOD. A COD in that
// second tile-part is refused even though the same COD would be accepted in the first.
TEST_F(TilePartTest, CodingParametersOnlyInTheFirstTilePartOfATile) {
    ByteWriter writer = mainHeader();
    size_t first = writer.data().size();
    tilePart(writer, 0, 14, 0, 2).u16(SOD);
    size_t second = writer.data().size();
    tilePart(writer, 0, 0, 1, 2);
    writer.segment(COD, codBody({})).u16(SOD).u16(EOC);
    open(writer.data());

    corvane::TilePart part;
    ASSERT_EQ(parseAt(first, &part), JP2_OK);
    EXPECT_EQ(parseAt(second, &part), JP2_ERROR_MALFORMED);
}

// A COD in the first tile-part replaces the tile's layer count and level count, and the tile's
// resolutions, precincts and code-blocks are rebuilt from those new values.
TEST_F(TilePartTest, TilePartCodRebuildsThePartitionWithItsLayers) {
    ByteWriter writer = mainHeader();
    size_t first = writer.data().size();
    CodingStyle style;
    style.layers = 5;
    style.levels = 1;
    tilePart(writer, 0, 0);
    writer.segment(COD, codBody(style)).u16(SOD).u16(EOC);
    open(writer.data());

    corvane::TilePart part;
    ASSERT_EQ(parseAt(first, &part), JP2_OK);
    const corvane::Tile* tile = &handle_->geometry->tiles[0];
    EXPECT_EQ(tile->layers, 5u);
    EXPECT_EQ(tile->components[0].levels, 1u);
    // resolutions[1] exists because levels is 1, which gives resolutions 0 and 1.
    const corvane::CodeBlock* block = &tile->components[0].resolutions[1].precincts[0].bands[0].codeBlocks[0];
    // The block's layerBytes and layerPasses members are expected to differ by the tile-part's
    // layer count of 5, not by the main header's count.
    EXPECT_EQ(block->layerBytes - block->layerPasses, 5);
}

// Two PPM segments are written with index 1 first and index 0 second. Each recorded offset is the
// segment start plus 5 (marker 2, length 2, index byte 1). Each length is the body minus its index
// byte: 7 - 1 = 6 and 6 - 1 = 5. The table is sorted by index, so chunks[0] is the segment written
// second.
TEST_F(TilePartTest, PackedHeaderChunksAreKeptInIndexOrder) {
    ByteWriter writer = mainHeader();
    size_t secondChunk = writer.data().size() + 5;
    writer.segment(PPM, {1, 0, 0, 0, 2, 0xAA, 0xBB});
    size_t firstChunk = writer.data().size() + 5;
    writer.segment(PPM, {0, 0, 0, 0, 1, 0xCC});
    // finishCodestream appends to writer itself, so writer.data() afterwards holds the whole
    // stream.
    finishCodestream(writer);
    open(writer.data());

    const corvane::PackedHeaderTable* table = &handle_->geometry->packedHeaders;
    ASSERT_EQ(table->count, 2u);
    EXPECT_EQ(table->chunks[0].offset, firstChunk);
    EXPECT_EQ(table->chunks[0].length, 5u);
    EXPECT_EQ(table->chunks[1].offset, secondChunk);
    EXPECT_EQ(table->chunks[1].length, 6u);
}

}  // namespace
