// The row cache behind jp2codec encode reads each row of the input once
// however many tiles across ask for it, and keeps no more than a band of tiles
// (and one row).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "jp2codec/row_cache.h"

namespace {

struct ReadCounts {
    uint32_t opens = 0;
    uint32_t rows = 0;
};

// Sample (x, y, channel) is y * 1000 + x * 10 + channel.
class CountingReader : public imagefiles::ImageReader {
public:
    CountingReader(uint32_t width, uint32_t height, uint32_t channels, ReadCounts* counts) : counts_(counts) {
        shape_.width = width;
        shape_.height = height;
        shape_.channels = channels;
        shape_.maximum = 65535;
        ++counts_->opens;
    }
    void readRow(uint32_t* samples) override {
        ASSERT_LT(nextRow_, shape_.height);
        for (uint32_t x = 0; x < shape_.width; ++x)
            for (uint32_t c = 0; c < shape_.channels; ++c)
                samples[x * shape_.channels + c] = nextRow_ * 1000 + x * 10 + c;
        ++nextRow_;
        ++counts_->rows;
    }

private:
    ReadCounts* counts_;
    uint32_t nextRow_ = 0;
};

struct Tiling {
    const char* name;
    uint32_t width, height, tileWidth, tileHeight;
};

void PrintTo(const Tiling& tiling, std::ostream* out) {
    *out << tiling.name;
}

class RowCacheTiling : public ::testing::TestWithParam<Tiling> {};

// Asks as the encoder does: tile by tile in raster order, each tile's rows top
// to bottom, every channel of a row, forgetting rows once the rightmost tile
// of a band has taken them.
TEST_P(RowCacheTiling, ReadsEveryRowOnceAndKeepsAtMostABand) {
    const Tiling& tiling = GetParam();
    const uint32_t channels = 3;
    ReadCounts counts;
    auto open = [&] { return std::make_unique<CountingReader>(tiling.width, tiling.height, channels, &counts); };
    jp2codec::RowCache cache(open(), open, 2);
    size_t mostKept = 0;
    for (uint32_t top = 0; top < tiling.height; top += tiling.tileHeight) {
        for (uint32_t left = 0; left < tiling.width; left += tiling.tileWidth) {
            uint32_t right = std::min(left + tiling.tileWidth, tiling.width);
            for (uint32_t y = top; y < std::min(top + tiling.tileHeight, tiling.height); ++y) {
                for (uint32_t c = 0; c < channels; ++c) {
                    const auto* row = reinterpret_cast<const uint16_t*>(cache.row(y));
                    for (uint32_t x = left; x < right; ++x)
                        ASSERT_EQ(row[x * channels + c], y * 1000 + x * 10 + c) << x << "," << y;
                }
                if (right == tiling.width) cache.forgetRowsAbove(y);
                mostKept = std::max(mostKept, cache.keptRows());
            }
        }
    }
    EXPECT_EQ(counts.opens, 1u);
    EXPECT_EQ(counts.rows, tiling.height);
    bool oneTileAcross = tiling.tileWidth >= tiling.width;
    // The last row of the band before stays until the next forgetting.
    EXPECT_LE(mostKept, oneTileAcross ? 1u : tiling.tileHeight + 1);
}

const Tiling kTilings[] = {
    {"OneTile", 30, 20, 30, 20},
    {"OneTileAcross", 30, 20, 30, 7},
    {"ThreeAcrossTwoDown", 30, 20, 11, 10},
    {"UnevenBands", 31, 23, 8, 6},
};

INSTANTIATE_TEST_SUITE_P(Table, RowCacheTiling, ::testing::ValuesIn(kTilings),
                         [](const ::testing::TestParamInfo<Tiling>& info) { return info.param.name; });

TEST(RowCache, AnEarlierRowAskedAgainIsReadFromTheStart) {
    ReadCounts counts;
    auto open = [&] { return std::make_unique<CountingReader>(4, 10, 1, &counts); };
    jp2codec::RowCache cache(open(), open, 4);
    cache.row(6);
    cache.forgetRowsAbove(6);
    const auto* row = reinterpret_cast<const uint32_t*>(cache.row(2));
    EXPECT_EQ(row[3], 2030u);
    EXPECT_EQ(counts.opens, 2u);
    EXPECT_EQ(cache.keptRows(), 1u);
}

TEST(RowCache, NarrowSamplesKeepTheLowBitsOfSignedOnes) {
    class SignedReader : public imagefiles::ImageReader {
    public:
        SignedReader() {
            shape_.width = 2;
            shape_.height = 1;
            shape_.isSigned = true;
            shape_.maximum = 255;
        }
        void readRow(uint32_t* samples) override {
            samples[0] = static_cast<uint32_t>(-5);
            samples[1] = 127;
        }
    };
    auto open = [] { return std::make_unique<SignedReader>(); };
    jp2codec::RowCache cache(open(), open, 1);
    const auto* row = reinterpret_cast<const int8_t*>(cache.row(0));
    EXPECT_EQ(row[0], -5);
    EXPECT_EQ(row[1], 127);
}

}  // namespace
