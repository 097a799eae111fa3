// The codec's picture of an image: tiles, resolutions, bands, precincts and
// code-blocks as the decoder lays them out from a main header.
#include <gtest/gtest.h>

#include "codestream_builder.h"
#include "core/decoder/decoder_instance.h"
#include "core/tag_tree.h"
#include "memory_stream.h"

using namespace testsupport;
using corvane::Resolution;
using corvane::TileComponent;

namespace {

// Each test writes a minimal codestream (SOC, SIZ, COD, QCD) from an image and coding style,
// starts the decoder on it, and reads the layout back through handle_->geometry. A test that opens
// more than once must end the handle itself and set handle_ to null before the next open, because
// TearDown ends only the handle still held.
class Geometry : public ::testing::Test {
protected:
    // The QCD body gets the same level count as the COD body, so the decoder finds quantization
    // for every band the decomposition makes.
    void open(const ImageDescription& image, const CodingStyle& style = {}) {
        ByteWriter writer;
        writer.u16(SOC).segment(SIZ, sizBody(image)).segment(COD, codBody(style)).segment(QCD, qcdBody(style.levels));
        finishCodestream(writer, 0, 64);
        stream_.bytes = writer.data();
        // stream_ must hold the finished bytes before startDecoder runs, since the decoder reads
        // its header from that stream.
        ASSERT_EQ(startDecoder(stream_, memory_, &handle_), JP2_OK);
    }
    // handle_ is null when the test ended the decoder itself, so no handle is ended twice.
    void TearDown() override {
        if (handle_) {
            EXPECT_EQ(JP2_Decompress_End(handle_), JP2_OK);
        }
    }
    // Tiles are indexed in raster order: in the 3 by 3 grid of the edge-tile test, index 8 is the
    // bottom-right tile.
    const corvane::Tile& tile(uint32_t index) const { return handle_->geometry->tiles[index]; }
    // Only the first component of a tile is inspected.
    const TileComponent& component(uint32_t tileIndex = 0) const { return tile(tileIndex).components[0]; }

    MemoryStream stream_;
    CountingMemory memory_;
    JP2_Decompress_Handle handle_ = nullptr;
};

// Widened to 64 bits before the multiply so large bands cannot wrap, for example 32768 columns
// times 3 rows.
uint64_t bandArea(const Resolution& r, int band) {
    return uint64_t{r.bandX1[band] - r.bandX0[band]} * (r.bandY1[band] - r.bandY0[band]);
}

// The code-blocks of all precincts of a resolution cover each band exactly once.
void expectBlocksTileEveryBand(const TileComponent& tc) {
    // Resolutions run from 0 to levels inclusive, so a 3-level component has 4 of them.
    for (uint32_t r = 0; r <= tc.levels; ++r) {
        const Resolution& resolution = tc.resolutions[r];
        for (uint32_t b = 0; b < resolution.bandCount; ++b) {
            // b counts bands within the resolution; adding firstBandOf(r) gives the index used by
            // the bandX0/bandX1/bandY0/bandY1 arrays.
            int band = corvane::firstBandOf(r) + static_cast<int>(b);
            uint64_t covered = 0;
            // Each precinct holds, per band, only the code-blocks of that band that fall inside
            // the precinct.
            for (uint32_t p = 0; p < resolution.precinctsAcross * resolution.precinctsDown; ++p) {
                const corvane::PrecinctBand& part = resolution.precincts[p].bands[b];
                for (uint32_t k = 0; k < part.blocksAcross * part.blocksDown; ++k) {
                    const corvane::CodeBlock& block = part.codeBlocks[k];
                    EXPECT_GE(block.clipped.x0, resolution.bandX0[band]);
                    EXPECT_LE(block.clipped.x1, resolution.bandX1[band]);
                    EXPECT_GE(block.clipped.y0, resolution.bandY0[band]);
                    EXPECT_LE(block.clipped.y1, resolution.bandY1[band]);
                    // xcb and ycb are per resolution, because small precincts can shrink the
                    // blocks below the coded size.
                    EXPECT_LE(block.width, 1u << resolution.xcb);
                    EXPECT_LE(block.height, 1u << resolution.ycb);
                    // Every block starts with an Lblock of 3, the initial value JPEG 2000 packet
                    // headers use for code-block lengths.
                    EXPECT_EQ(block.lblock, 3u);
                    // Together with the bounds checks above, a sum equal to the band area catches
                    // blocks that were lost or counted twice.
                    covered += uint64_t{block.width} * block.height;
                }
            }
            EXPECT_EQ(covered, bandArea(resolution, band)) << "resolution " << r << " band " << band;
        }
    }
}

// With a 1 by 1 tile every resolution is one precinct, and only bands of nonzero area may hold a
// code-block.
TEST_F(Geometry, OneSampleImage) {
    ImageDescription image;
    image.width = image.height = image.tileWidth = image.tileHeight = 1;
    CodingStyle style;
    style.levels = 3;
    open(image, style);
    const TileComponent& tc = component();
    for (uint32_t r = 0; r <= 3; ++r) {
        const Resolution& resolution = tc.resolutions[r];
        EXPECT_EQ(resolution.precinctsAcross * resolution.precinctsDown, 1u);
        for (uint32_t b = 0; b < resolution.bandCount; ++b) {
            const corvane::PrecinctBand& part = resolution.precincts[0].bands[b];
            // The expectation comes from the band area: a band with area gets exactly one block,
            // an empty band none.
            uint64_t expectedBlocks = bandArea(resolution, corvane::firstBandOf(r) + static_cast<int>(b)) ? 1 : 0;
            EXPECT_EQ(uint64_t{part.blocksAcross} * part.blocksDown, expectedBlocks) << r << ' ' << b;
        }
    }
    // The LL band at resolution 0 is the single sample, so its one block is 1 column wide.
    EXPECT_EQ(tc.resolutions[0].precincts[0].bands[0].codeBlocks[0].width, 1u);
    expectBlocksTileEveryBand(tc);
}

// For 5 columns at one level, offset 0 covers x in [0, 5): low gets ceil(5/2) - ceil(0/2) = 3 and
// high gets ceil(4/2) - ceil(-1/2) = 2. Offset 1 covers [1, 6): low gets 3 - 1 = 2 and high gets
// ceil(5/2) - ceil(0/2) = 3.
TEST_F(Geometry, OddWidthSplitsDependOnTheParityOfTheFirstColumn) {
    struct Case {
        uint32_t offset, low, high;
    };
    for (Case c : {Case{0, 3, 2}, Case{1, 2, 3}}) {
        ImageDescription image;
        image.offsetX = c.offset;
        // width is the right edge of the grid, not a sample count, so adding the offset keeps 5
        // columns.
        image.width = c.offset + 5;
        image.tileWidth = image.width;
        CodingStyle style;
        style.levels = 1;
        open(image, style);
        // Resolution 1 is the full resolution and holds the HL band; resolution 0 holds only LL.
        const Resolution& full = component().resolutions[1];
        EXPECT_EQ(component().resolutions[0].bandX1[corvane::kBandLl] - component().resolutions[0].bandX0[corvane::kBandLl],
                  c.low);
        EXPECT_EQ(full.bandX1[corvane::kBandHl] - full.bandX0[corvane::kBandHl], c.high);
        // Each case opens its own decoder, so it is ended here and handle_ is cleared before the
        // next open and before TearDown.
        EXPECT_EQ(JP2_Decompress_End(handle_), JP2_OK);
        handle_ = nullptr;
    }
}

// No precinct sizes are coded, so the default 2^15 applies; the full resolution is exactly 32768 =
// 2^15 columns from 0, so even it fits in one precinct.
TEST_F(Geometry, LargestPrecinctsGiveOnePrecinctPerResolution) {
    ImageDescription image;
    image.width = image.tileWidth = 32768;
    image.height = image.tileHeight = 3;
    CodingStyle style;
    style.levels = 5;
    open(image, style);
    for (uint32_t r = 0; r <= 5; ++r) {
        EXPECT_EQ(component().resolutions[r].precinctsAcross, 1u);
        EXPECT_EQ(component().resolutions[r].precinctsDown, 1u);
    }
    expectBlocksTileEveryBand(component());
}

// Precinct bytes hold the width exponent in the low nibble and the height exponent in the high
// nibble. Code-block exponents are capped at the precinct exponent at resolution 0 and at one less
// above it: 0x22 gives 2 and 2, 0x43 gives 3-1 = 2 and 4-1 = 3, 0x55 gives 4 and 4.
TEST_F(Geometry, PrecinctsSmallerThanCodeBlocksShrinkTheBlocks) {
    ImageDescription image;
    image.width = image.tileWidth = 40;
    image.height = image.tileHeight = 24;
    CodingStyle style;
    style.levels = 2;
    style.scod = 1;
    style.precincts = {0x22, 0x43, 0x55};
    open(image, style);
    const TileComponent& tc = component();
    EXPECT_EQ(tc.resolutions[0].xcb, 2u);
    EXPECT_EQ(tc.resolutions[0].ycb, 2u);
    EXPECT_EQ(tc.resolutions[1].xcb, 2u);
    EXPECT_EQ(tc.resolutions[1].ycb, 3u);
    EXPECT_EQ(tc.resolutions[2].xcb, 4u);
    EXPECT_EQ(tc.resolutions[2].ycb, 4u);
    EXPECT_EQ(tc.resolutions[2].precinctsAcross, 2u);  // 40 columns in precincts of 32
    // 24 rows fit in one 32-row precinct.
    EXPECT_EQ(tc.resolutions[2].precinctsDown, 1u);
    expectBlocksTileEveryBand(tc);
}

// Each case gives an offset, a size, levels, optional precinct bytes and code-block exponents; an
// empty precinct list leaves scod at 0 so the default precincts apply.
TEST_F(Geometry, PartitionsCoverTheBandsForManyShapes) {
    struct Case {
        uint32_t x0, y0, width, height, levels;
        std::vector<uint8_t> precincts;
        uint32_t xcb, ycb;
    };
    const Case cases[] = {
        {0, 0, 37, 29, 3, {}, 4, 4},
        {5, 3, 64, 1, 4, {}, 6, 6},
        {7, 11, 70, 45, 2, {0x33, 0x44, 0x32}, 5, 2},
        {1, 1, 9, 9, 5, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11}, 2, 2},
        {3, 0, 100, 17, 0, {0x12}, 6, 3},
    };
    for (const Case& c : cases) {
        // The widths are distinct, so the trace names the failing case.
        SCOPED_TRACE(c.width);
        ImageDescription image;
        image.offsetX = c.x0;
        image.offsetY = c.y0;
        image.width = c.x0 + c.width;
        image.height = c.y0 + c.height;
        image.tileWidth = image.width;
        image.tileHeight = image.height;
        CodingStyle style;
        style.levels = c.levels;
        style.blockWidthExponent = c.xcb;
        style.blockHeightExponent = c.ycb;
        if (!c.precincts.empty()) {
            style.scod = 1;
            style.precincts = c.precincts;
        }
        open(image, style);
        expectBlocksTileEveryBand(component());
        EXPECT_EQ(JP2_Decompress_End(handle_), JP2_OK);
        handle_ = nullptr;
    }
}

TEST_F(Geometry, PrecinctOutsideABandHasNoCodeBlocks) {
    // At resolution 1 of a 1-level tile starting at x = 1, the first precinct covers
    // band column 0, left of the LH band, which starts at column 1.
    ImageDescription image;
    image.offsetX = 1;
    image.width = 9;
    image.tileWidth = 9;
    image.height = image.tileHeight = 2;
    CodingStyle style;
    style.levels = 1;
    style.scod = 1;
    style.precincts = {0x11, 0x11};
    open(image, style);
    const Resolution& resolution = component().resolutions[1];
    bool sawEmptyPart = false;
    for (uint32_t p = 0; p < resolution.precinctsAcross * resolution.precinctsDown; ++p) {
        // Resolution 1 has three bands: HL, LH and HH.
        for (uint32_t b = 0; b < 3; ++b) {
            const corvane::PrecinctBand& part = resolution.precincts[p].bands[b];
            if (part.blocksAcross * part.blocksDown == 0) sawEmptyPart = true;
        }
    }
    EXPECT_TRUE(sawEmptyPart);
    expectBlocksTileEveryBand(component());
}

TEST_F(Geometry, EdgeTilesAndTheTileGridOffsetMakeSmallerTiles) {
    ImageDescription image;
    image.offsetX = 5;
    image.offsetY = 2;
    image.width = 30;
    image.height = 20;
    image.tileOffsetX = 3;
    image.tileOffsetY = 1;
    image.tileWidth = 10;
    image.tileHeight = 8;
    open(image);
    // tx0 = max(3 + 0, 5) = 5 and tx1 = min(3 + 10, 30) = 13; ty0 = max(1, 2) = 2 and ty1 = min(1
    // + 8, 20) = 9.
    EXPECT_EQ(handle_->geometry->tilesAcross, 3u);  // ceil((30 - 3) / 10)
    EXPECT_EQ(handle_->geometry->tilesDown, 3u);    // ceil((20 - 1) / 8)
    const corvane::Tile& first = tile(0);
    EXPECT_EQ(first.tx0, 5u);
    EXPECT_EQ(first.tx1, 13u);
    EXPECT_EQ(first.ty0, 2u);
    EXPECT_EQ(first.ty1, 9u);
    // Index 8 is column 2, row 2: tx0 = 3 + 2 * 10 = 23 and tx1 = min(33, 30) = 30; ty0 = 1 + 2 *
    // 8 = 17 and ty1 = min(25, 20) = 20.
    const corvane::Tile& last = tile(8);
    EXPECT_EQ(last.tx0, 23u);
    EXPECT_EQ(last.tx1, 30u);
    EXPECT_EQ(last.ty0, 17u);
    EXPECT_EQ(last.ty1, 20u);
    // The output size is the grid minus the image offset: 30 - 5 = 25 columns and 20 - 2 = 18
    // rows, with its origin at the offset.
    EXPECT_EQ(handle_->output->fullWidth[0], 25u);
    EXPECT_EQ(handle_->output->fullHeight[0], 18u);
    EXPECT_EQ(handle_->output->originX[0], 5u);
    EXPECT_EQ(handle_->output->originY[0], 2u);
}

// Each level halves the size, rounding up, until one node is left. 3x3 gives 9 + 4 + 1 = 14 nodes
// on 3 levels, 5x1 gives 5 + 3 + 2 + 1 = 11 on 4, and 64x1 gives 64 + 32 + ... + 1 = 127 on 7.
TEST(TagTree, LevelAndNodeCounts) {
    struct Case {
        uint32_t width, height, levels;
        uint64_t nodes;
    };
    const Case cases[] = {{1, 1, 1, 1}, {2, 1, 2, 3}, {3, 3, 3, 14}, {5, 1, 4, 11}, {4, 4, 3, 21}, {64, 1, 7, 127}};
    for (const Case& c : cases) {
        uint32_t levels;
        uint64_t nodes;
        corvane::tagTreeSize(c.width, c.height, &levels, &nodes);
        EXPECT_EQ(levels, c.levels) << c.width << 'x' << c.height;
        EXPECT_EQ(nodes, c.nodes) << c.width << 'x' << c.height;
    }
}

}  // namespace
