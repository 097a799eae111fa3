// Rate control: slope tables, tile budgets, the allocation of a tile's budget
// with exactly counted packet headers, and the all-passes mode. The geometry
// comes from a decoder opened on a generated main header; the packets are
// measured, written and read back with the codec's own packet writer and reader.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "codestream_builder.h"
#include "core/decoder/decoder_instance.h"
#include "core/decoder/decoder_headers.h"
#include "core/packets/packet_reader.h"
#include "core/packets/packet_writer.h"
#include "entropy/rate_control.h"
#include "memory_stream.h"

using namespace testsupport;
using namespace corvane;

namespace {

// Expected slope of a point when 0 bytes are divided by 0 distortion.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Expected slope of a point that costs no bytes but gains distortion.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------
// Slope tables

struct SlopeCase {
    // Used as the printed parameter and the generated test name.
    const char* name;
    // Both in the records' order: index 0 the last pass.
    std::vector<uint32_t> lengths;
    // Cumulative distortion after each pass; computeSlopes replaces these values with slopes in
    // place.
    std::vector<float> distortions;
    // Lengths and slopes expected after computeSlopes, in the same order as the records.
    std::vector<uint32_t> expectedLengths;
    std::vector<float> expectedSlopes;
};

void PrintTo(const SlopeCase& c, std::ostream* out) {
    *out << c.name;
}

class SlopeTable : public ::testing::TestWithParam<SlopeCase> {};

bool sameFloat(float a, float b) {
    // Two NaNs count as equal here, so an expected NaN slope can be checked; all other values must
    // match exactly.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b;
}

TEST_P(SlopeTable, ReducesThePassRecordsToTheConvexHull) {
    const SlopeCase& c = GetParam();
    std::vector<uint32_t> lengths = c.lengths;
    std::vector<float> distortions = c.distortions;
    // A trailing zero entry stands for the state before any pass, as CodedImage::codeBlock also
    // appends. It must still be 0 afterwards.
    lengths.push_back(0);
    distortions.push_back(0.0f);
    CodeBlock block{};
    block.coding.passes = static_cast<uint32_t>(c.lengths.size());
    block.coding.passLengths = lengths.data();
    // Slopes are written over the distortions array.
    block.coding.passSlopes = distortions.data();
    computeSlopes(&block);
    for (size_t i = 0; i < c.lengths.size(); ++i) {
        EXPECT_EQ(lengths[i], c.expectedLengths[i]) << "entry " << i;
        EXPECT_TRUE(sameFloat(distortions[i], c.expectedSlopes[i]))
            << "entry " << i << ": " << distortions[i] << " expected " << c.expectedSlopes[i];
    }
    EXPECT_EQ(lengths.back(), 0u);
}

// Worked example for ConvexPassesKeepTheirSlopes. In coding order the points are (4, 8), (8, 12)
// and (12, 14). Their slopes are 8/4 = 2, 4/4 = 1 and 2/4 = 0.5, which fall steadily, so every
// pass stays a point.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlopeTable,
    ::testing::Values(
        SlopeCase{"OnePass", {4}, {8.0f}, {4}, {2.0f}},
        SlopeCase{"ConvexPassesKeepTheirSlopes", {12, 8, 4}, {14.0f, 12.0f, 8.0f}, {12, 8, 4}, {0.5f, 1.0f, 2.0f}},
        // The middle pass is below the line from the first to the last: the
        // first point takes over the last pass's values.
        // The middle pass lies below the line from the first to the last: it is
        // merged, and then the first point is no steeper than the last, so the
        // first entry ends up holding the last pass's values.
        SlopeCase{"NonConvexPointsAreMerged", {12, 8, 4}, {24.0f, 10.0f, 8.0f}, {12, 12, 12}, {0.0f, 0.0f, 2.0f}},
        // The second pass adds no bytes over the third: not a truncation point.
        // It keeps the bytes it needs (those of the later pass).
        SlopeCase{"APassFollowedByNoBytesIsNoPoint", {9, 9, 5}, {16.0f, 12.0f, 10.0f}, {9, 9, 5}, {1.5f, 0.0f, 2.0f}},
        // The second pass is merged into the first point; the third is
        // followed by a pass of no bytes. Each excluded pass keeps the bytes it
        // needs: the merged one those of the point, the other those of the last.
        SlopeCase{"MergedPointThenRepeatedLength",
                  {14, 14, 8, 4},
                  {26.0f, 24.0f, 20.0f, 8.0f},
                  {14, 14, 8, 8},
                  {1.0f, 0.0f, 0.0f, 2.5f}},
        // The first pass is estimated at 5 bytes and the second at 4 while
        // nothing has been stored: the falling length gives a negative slope
        // that stays a point; the third pass at 5 bytes again with more
        // distortion has an infinite slope against the first, which merges.
        SlopeCase{"FallingThenRisingLengthGivesAnInfiniteSlope",
                  {9, 5, 4, 5},
                  {14.0f, 12.0f, 11.0f, 10.0f},
                  {9, 5, 5, 5},
                  {0.5f, 0.0f, 0.0f, 2.4f}},
        // Rising back to the first length without any distortion: 0 / 0 is a
        // NaN slope, which never compares as steeper and so stays a point.
        SlopeCase{"ZeroOverZeroStaysAPointWithANaNSlope",
                  {5, 4, 5},
                  {10.0f, 10.0f, 10.0f},
                  {5, 5, 5},
                  {0.0f, kNaN, 2.0f}},
        // The first pass costs no bytes at all: its slope is infinite.
        SlopeCase{"AFreeFirstPassHasAnInfiniteSlope", {3, 0}, {6.0f, 4.0f}, {3, 0}, {2.0f / 3.0f, kInfinity}},
        SlopeCase{"NoPasses", {}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<SlopeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Tiles to allocate: geometry from a decoder, pass records from the test.

struct BlockRecords {
    // Cumulative bytes after each pass, index 0 being the last pass, plus a trailing 0 for the
    // state before any pass. distortions uses the same layout.
    std::vector<uint32_t> lengths;
    std::vector<float> distortions;
    // Bytes of each pass in coding order; attached to the block only when each pass is terminated.
    std::vector<uint32_t> segments;
    // Filler data as long as the largest cumulative length.
    std::vector<uint8_t> bytes;
};

struct ByteSink {
    std::vector<uint8_t> bytes;
    // Matches PacketSink's callback: appends the data and returns 0.
    static int append(void* context, const uint8_t* data, uint32_t length) {
        auto* sink = static_cast<ByteSink*>(context);
        sink->bytes.insert(sink->bytes.end(), data, data + length);
        return 0;
    }
};

// Visits blocks by component, resolution (0 to levels inclusive), precinct, band and block. Every
// vector compared by index in these tests is built in this order.
template <typename Visit>
void forEachBlockOfTile(Tile* tile, uint32_t components, Visit visit) {
    for (uint32_t c = 0; c < components; ++c) {
        TileComponent* component = &tile->components[c];
        for (uint32_t r = 0; r <= component->levels; ++r) {
            Resolution* resolution = &component->resolutions[r];
            for (uint32_t p = 0; p < resolution->precinctsAcross * resolution->precinctsDown; ++p) {
                for (uint32_t b = 0; b < resolution->bandCount; ++b) {
                    PrecinctBand* part = &resolution->precincts[p].bands[b];
                    for (uint32_t k = 0; k < part->blocksAcross * part->blocksDown; ++k)
                        visit(&part->codeBlocks[k], c, r, p);
                }
            }
        }
    }
}

// Holds a decoder opened on a generated main header, used for its tile geometry. Also holds the
// pass records that code-blocks point into, so it must outlive any use of those blocks.
class CodedImage {
public:
    CodedImage(const ImageDescription& image, const CodingStyle& style) : image_(image), style_(style) {
        // The main header is kept on its own so that readBack can build a second codestream from
        // it and written packets.
        ByteWriter writer = mainHeader(image, style);
        mainHeader_ = writer.data();
        stream_.bytes = finishCodestream(writer).data();
        status_ = startDecoder(stream_, memory_, &handle_);
    }
    ~CodedImage() {
        if (handle_) JP2_Decompress_End(handle_);
    }

    // Geometry and tiles may only be used when this is true.
    bool ready() const { return status_ == JP2_OK; }
    ImageGeometry* geometry() { return handle_->geometry; }
    Tile* tile(uint32_t t) { return &geometry()->tiles[t]; }
    uint32_t components() const { return image_.components; }
    // Bit 2 of the code-block style is termination on each pass.
    bool terminatesEachPass() const { return (style_.blockStyle & 4) != 0; }

    // Gives every block of tile t records of `passes(random)` random passes.
    template <typename PassCount>
    void codeBlocks(uint32_t t, std::mt19937& random, PassCount passCount) {
        forEachBlockOfTile(tile(t), components(), [&](CodeBlock* block, uint32_t, uint32_t, uint32_t) {
            // A deque never moves existing elements on emplace_back, so pointers already given to
            // earlier blocks stay valid.
            records_.emplace_back();
            BlockRecords& records = records_.back();
            uint32_t passes = passCount(random);
            randomRecords(random, passes, &records);
            attach(block, passes, &records);
        });
    }

    // Gives one block the records given, in records order (index 0 the last pass).
    void codeBlock(CodeBlock* block, const std::vector<uint32_t>& lengths, const std::vector<float>& distortions) {
        records_.emplace_back();
        BlockRecords& records = records_.back();
        records.lengths = lengths;
        records.distortions = distortions;
        // Appends the entry for the state before any pass, as the allocation reads it.
        records.lengths.push_back(0);
        records.distortions.push_back(0.0f);
        uint32_t passes = static_cast<uint32_t>(lengths.size());
        fillBytesAndSegments(passes, &records);
        attach(block, passes, &records);
    }

    void leaveEmpty(uint32_t t) {
        forEachBlockOfTile(tile(t), components(), [&](CodeBlock* block, uint32_t, uint32_t, uint32_t) {
            records_.emplace_back();
            // A block without passes still gets the zero entry and no bytes.
            records_.back().lengths = {0};
            records_.back().distortions = {0.0f};
            attach(block, 0, &records_.back());
        });
    }

    PacketWriting measuring(uint32_t t) {
        // A null sink means packets are only measured, not written. The header buffer is shared by
        // all callers.
        return PacketWriting{tile(t), headerBuffer_.data(), static_cast<uint32_t>(headerBuffer_.size()), 0,
                             PacketSink{nullptr, nullptr}};
    }

    // The tile's packets as the packet writer writes them.
    std::vector<uint8_t> writePackets(uint32_t t) {
        ByteSink sink;
        PacketWriting writing{tile(t), headerBuffer_.data(), static_cast<uint32_t>(headerBuffer_.size()), 0,
                              PacketSink{ByteSink::append, &sink}};
        // Writes layer 0 from the contributions that allocation left in the blocks.
        EXPECT_EQ(writeTilePackets(geometry(), &handle_->memory, &writing), JP2_OK);
        return sink.bytes;
    }

    // Reads `packets` back as tile 0's only tile-part with a second decoder and
    // returns every block's (passes, bytes), in the order of forEachBlockOfTile.
    std::vector<std::pair<uint32_t, uint32_t>> readBack(const std::vector<uint8_t>& packets) {
        ByteWriter stream;
        stream.bytes(mainHeader_);
        size_t sot = stream.data().size();
        // Psot is the 12 SOT bytes plus the 2 SOD bytes plus the packets, followed by EOC.
        tilePart(stream, 0, static_cast<uint32_t>(14 + packets.size())).u16(SOD).bytes(packets).u16(EOC);
        MemoryStream readerStream{stream.data()};
        CountingMemory readerMemory;
        JP2_Decompress_Handle reader = nullptr;
        std::vector<std::pair<uint32_t, uint32_t>> blocks;
        EXPECT_EQ(startDecoder(readerStream, readerMemory, &reader), JP2_OK);
        if (!reader) return blocks;
        TilePart part;
        EXPECT_EQ(parseTilePartHeader(reader, sot, &part), JP2_OK);
        Tile* readTile = &reader->geometry->tiles[0];
        PacketReading reading{reader->reader, reader->geometry, reader->memory, 0};
        EXPECT_EQ(preparePacketPositions(&reading, readTile, &part), JP2_OK);
        EXPECT_EQ(readTilePartPackets(&reading, readTile), JP2_OK);
        // Reading must stop exactly at the end of the packets, with no byte missed or read over.
        EXPECT_EQ(readTile->positions.bodyPosition, sot + 14 + packets.size());
        forEachBlockOfTile(readTile, components(), [&](CodeBlock* block, uint32_t, uint32_t, uint32_t) {
            // Records how many passes and bytes the reader found for each block.
            blocks.emplace_back(block->passesIncluded, block->bytesIncluded);
        });
        JP2_Decompress_End(reader);
        return blocks;
    }

private:
    void randomRecords(std::mt19937& random, uint32_t passes, BlockRecords* records) {
        // Entries are filled from the first pass in coding order (index passes - 1) down to index
        // 0, carrying running totals.
        records->lengths.assign(passes + 1, 0);
        records->distortions.assign(passes + 1, 0.0f);
        uint32_t length = 0;
        float distortion = 0.0f;
        // A random power of two from 1 to 2048. It shrinks by 0.8 per pass, so later passes gain
        // less distortion.
        float unit = static_cast<float>(1 << (random() % 12));
        for (uint32_t entry = passes; entry-- > 0;) {
            // True for the first three passes in coding order, the only ones whose length may
            // fall.
            bool start = entry + 3 >= passes;
            uint32_t kind = random() % 8;
            // One kind in eight adds no bytes, which makes a pass that is no truncation point.
            if (kind == 0) {
                // adds no bytes
            } else if (kind == 1 && start && length > 0) {
                length -= 1;  // a flush estimate that falls
            } else {
                // Kind 2 takes steps of up to 400 bytes; the others up to 40.
                length += 1 + random() % (kind == 2 ? 400 : 40);
            }
            // With termination on each pass, lengths never fall, so every per-pass segment is zero
            // or more bytes.
            if (terminatesEachPass() && length < records->lengths[entry + 1]) length = records->lengths[entry + 1];
            // Five passes in six add distortion; the rest add none.
            if (random() % 6 != 0) distortion += unit * static_cast<float>(1 + random() % 50);
            unit *= 0.8f;
            records->lengths[entry] = length;
            records->distortions[entry] = distortion;
        }
        fillBytesAndSegments(passes, records);
    }

    void fillBytesAndSegments(uint32_t passes, BlockRecords* records) {
        uint32_t largest = 0;
        for (uint32_t entry = 0; entry < passes; ++entry) largest = std::max(largest, records->lengths[entry]);
        records->bytes.resize(largest);
        // Distinct filler, so a byte that is misplaced or dropped changes the data.
        for (size_t i = 0; i < largest; ++i) records->bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        records->segments.assign(passes, 0);
        for (uint32_t pass = 0; pass < passes; ++pass) {
            // A pass's segment is its cumulative length less the one before it. For example,
            // lengths {14, 14, 8, 4, 0} give segments 4, 4, 6, 0 in coding order.
            uint32_t entry = passes - 1 - pass;
            records->segments[pass] = records->lengths[entry] - records->lengths[entry + 1];
        }
    }

    void attach(CodeBlock* block, uint32_t passes, BlockRecords* records) {
        block->coding.passes = passes;
        // Three passes per bit-plane, rounded up: 7 passes give 3.
        block->coding.bitPlanes = (passes + 2) / 3;
        block->coding.codedLength = static_cast<uint32_t>(records->bytes.size());
        block->coding.passLengths = records->lengths.data();
        block->coding.passSlopes = records->distortions.data();
        // Blocks with no bytes get no data pointer.
        block->data = records->bytes.empty() ? nullptr : records->bytes.data();
        block->zeroBitPlanes = 1;
        // Segment lengths are attached only when each pass is terminated.
        if (terminatesEachPass()) block->segmentLengths = records->segments.data();
    }

    ImageDescription image_;
    CodingStyle style_;
    std::vector<uint8_t> mainHeader_;
    MemoryStream stream_;
    CountingMemory memory_;
    JP2_Decompress_Handle handle_ = nullptr;
    int32_t status_ = -1;
    std::deque<BlockRecords> records_;
    // Shared scratch of 1 MiB for packet headers, both when measuring and when writing.
    std::vector<uint8_t> headerBuffer_ = std::vector<uint8_t>(1 << 20);
};

void computeAllSlopes(CodedImage& image, uint32_t t) {
    forEachBlockOfTile(image.tile(t), image.components(),
                       [](CodeBlock* block, uint32_t, uint32_t, uint32_t) { computeSlopes(block); });
}

struct Contribution {
    // Layer 0's passes and bytes, and the frozen flag, of one block.
    uint32_t passes, bytes, frozen;
    bool operator==(const Contribution& other) const {
        return passes == other.passes && bytes == other.bytes && frozen == other.frozen;
    }
};

std::vector<Contribution> contributions(CodedImage& image, uint32_t t) {
    std::vector<Contribution> result;
    forEachBlockOfTile(image.tile(t), image.components(), [&](CodeBlock* block, uint32_t, uint32_t, uint32_t) {
        result.push_back({block->layerPasses[0], block->layerBytes[0], block->coding.frozen});
    });
    return result;
}

// ---------------------------------------------------------------------------
// The allocation as plainly stated: every step visits every unfrozen block.

struct PlainBlock {
    CodeBlock* block;
    uint32_t component, resolution, precinct;
};

float plainSlopeAt(const CodeBlock* block) {
    // The slope of the next pass to take. consumed counts passes in coding order, which is record
    // index passes - 1 - consumed. A NaN counts as 0.
    float slope = block->coding.passSlopes[block->coding.passes - 1 - block->coding.consumed];
    return std::isnan(slope) ? 0.0f : slope;
}

bool plainIsPoint(const CodeBlock* block) {
    // A pass is a truncation point when its slope is neither 0 nor NaN.
    float slope = block->coding.passSlopes[block->coding.passes - 1 - block->coding.consumed];
    return slope != 0.0f && !std::isnan(slope);
}

void plainSkip(CodeBlock* block) {
    CodeBlockCoding& coding = block->coding;
    // Steps past passes that are no point. A pass joins the contribution for free only when the
    // contribution ends just before it and its bytes are already taken. For {14, 14, 8, 4}: after
    // taking pass 1 at 8 bytes, pass 2 (8 bytes) joins; pass 3 (14) is stepped over but left out,
    // until pass 4 is taken and brings it in.
    while (coding.consumed < coding.passes && !plainIsPoint(block)) {
        bool covered = block->layerPasses[0] > 0 && block->layerPasses[0] == coding.consumed &&
                       coding.passLengths[coding.passes - 1 - coding.consumed] <= coding.takenLength;
        if (covered) {
            block->layerPasses[0] += 1;
        } else if (coding.consumed + 1 == coding.passes) {
            // Never steps past the last pass unless it is covered, so consumed stays below passes.
            break;
        }
        ++coding.consumed;
    }
}

uint32_t plainMeasure(CodedImage& image, PacketWriting* measuring, uint32_t c, uint32_t r, uint32_t p) {
    PacketAddress address{c, r, p, 0};
    uint64_t body;
    // Header length of the precinct's layer-0 packet for the current contributions. The body size
    // is not used.
    int32_t length = encodePacketHeader(measuring, &address, &body);
    EXPECT_GE(length, 0);
    (void)image;
    return static_cast<uint32_t>(length);
}

// The greedy allocation written out step by step, as a reference for allocateTile. The total
// starts as the sum of every precinct's header measured with nothing included.
void plainAllocate(CodedImage& image, uint32_t t, std::vector<uint32_t>& budgets) {
    PacketWriting measuring = image.measuring(t);
    std::vector<PlainBlock> blocks;
    forEachBlockOfTile(image.tile(t), image.components(), [&](CodeBlock* block, uint32_t c, uint32_t r, uint32_t p) {
        blocks.push_back({block, c, r, p});
        block->layerPasses[0] = 0;
        block->layerBytes[0] = 0;
        block->coding.consumed = 0;
        block->coding.takenLength = 0;
        block->coding.frozen = 0;
    });
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> headers;
    uint32_t total = 0;
    Tile* tile = image.tile(t);
    for (uint32_t c = 0; c < image.components(); ++c) {
        for (uint32_t r = 0; r <= tile->components[c].levels; ++r) {
            Resolution* resolution = &tile->components[c].resolutions[r];
            for (uint32_t p = 0; p < resolution->precinctsAcross * resolution->precinctsDown; ++p) {
                headers[{c, r, p}] = plainMeasure(image, &measuring, c, r, p);
                total += headers[{c, r, p}];
            }
        }
    }
    uint32_t budget = budgets[t];
    // Each sweep picks the unfrozen block whose next slope is steepest and whose added bytes fit.
    // Ties keep the first block in visit order. Only a block that beats the current best but does
    // not fit is frozen. Leading non-points are stepped over on the first sweep only.
    for (bool first = true;; first = false) {
        double best = -1.0;
        PlainBlock* candidate = nullptr;
        for (PlainBlock& entry : blocks) {
            CodeBlock* block = entry.block;
            CodeBlockCoding& coding = block->coding;
            if (coding.frozen) continue;
            if (first) plainSkip(block);
            if (coding.consumed < coding.passes && plainSlopeAt(block) > best) {
                uint32_t increment = coding.passLengths[coding.passes - 1 - coding.consumed] - coding.takenLength;
                if (total + increment <= budget) {
                    candidate = &entry;
                    best = plainSlopeAt(block);
                } else {
                    coding.frozen = 1;
                }
            }
        }
        if (!candidate) break;
        CodeBlock* block = candidate->block;
        CodeBlockCoding& coding = block->coding;
        // Snapshot, so a step whose header growth breaks the budget can be undone.
        CodeBlock saved = *block;
        uint32_t savedPasses = block->layerPasses[0], savedBytes = block->layerBytes[0], savedTotal = total;
        uint32_t length = coding.passLengths[coding.passes - 1 - coding.consumed];
        total += length - coding.takenLength;
        coding.takenLength = length;
        // Contribution bytes are capped at the stored bytes, as a length can be an estimate beyond
        // them.
        block->layerBytes[0] = std::min(length, coding.codedLength);
        block->layerPasses[0] = ++coding.consumed;
        plainSkip(block);
        auto key = std::make_tuple(candidate->component, candidate->resolution, candidate->precinct);
        uint32_t header = plainMeasure(image, &measuring, candidate->component, candidate->resolution,
                                       candidate->precinct);
        // The step is kept only if the precinct's remeasured header still fits the budget.
        // Otherwise the block goes back to its earlier state and is frozen.
        if (total - headers[key] + header <= budget) {
            total = total - headers[key] + header;
            headers[key] = header;
        } else {
            coding = saved.coding;
            block->layerPasses[0] = savedPasses;
            block->layerBytes[0] = savedBytes;
            total = savedTotal;
            coding.frozen = 1;
        }
    }
    // What is left passes to the next tile; the last tile keeps it.
    if (t + 1 < image.geometry()->tileCount && budget > total) budgets[t + 1] += budget - total;
}

// ---------------------------------------------------------------------------
// The allocation: same choices as the plain statement, within the budget.

struct AllocationCase {
    const char* name;
    uint32_t components, levels, blockExponent, precinctExponent;
    bool sop, eph, terminate;
    // Progression order value written into the coding style.
    uint32_t order;
};

void PrintTo(const AllocationCase& c, std::ostream* out) {
    *out << c.name;
}

class TileAllocation : public ::testing::TestWithParam<AllocationCase> {
protected:
    CodingStyle style() const {
        const AllocationCase& c = GetParam();
        CodingStyle style;
        style.levels = c.levels;
        style.blockWidthExponent = c.blockExponent;
        style.blockHeightExponent = c.blockExponent;
        // Bit 2 of the block style means termination on each pass.
        style.blockStyle = c.terminate ? 4 : 0;
        style.progression = c.order;
        // Scod bit 1 enables SOP markers and bit 2 enables EPH markers.
        style.scod = (c.sop ? 2 : 0) | (c.eph ? 4 : 0);
        if (c.precinctExponent) {
            style.scod |= 1;
            // Scod bit 0 means precinct sizes are given. Multiplying by 0x11 sets both nibbles to
            // the exponent: 2 gives 0x22.
            style.precincts.assign(c.levels + 1, static_cast<uint8_t>(c.precinctExponent * 0x11));
        }
        return style;
    }
    ImageDescription image() const {
        ImageDescription image;
        // A 61x45 image at offset (3, 2) in 64x64 tiles leaves a partial tile.
        image.width = 61;
        image.height = 45;
        image.offsetX = 3;
        image.offsetY = 2;
        image.tileWidth = 64;
        image.tileHeight = 64;
        image.components = GetParam().components;
        return image;
    }
};

TEST_P(TileAllocation, ChoosesWhatTheStepByStepScanChoosesAndStaysWithinTheBudget) {
    std::mt19937 random(17);
    uint32_t frozen = 0, partial = 0, whole = 0;
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        CodedImage coded(image(), style());
        ASSERT_TRUE(coded.ready());
        // One block in five gets no passes; the others get 1 to 30.
        coded.codeBlocks(0, random, [](std::mt19937& r) { return r() % 5 == 0 ? 0 : 1 + r() % 30; });
        computeAllSlopes(coded, 0);
        // A third of the runs get budgets under 200 bytes, to force freezing; the rest get up to
        // 39999.
        uint32_t budget = random() % 3 == 0 ? random() % 200 : random() % 40000;
        // The second entry catches what tile 0 leaves, and both allocations must hand on the same
        // amount.
        std::vector<uint32_t> fastBudgets{budget, 5};
        PacketWriting measuring = coded.measuring(0);
        ASSERT_EQ(allocateTile(coded.geometry(), 0, fastBudgets.data(), &measuring), JP2_OK);
        std::vector<Contribution> fast = contributions(coded, 0);

        std::vector<uint32_t> plainBudgets{budget, 5};
        // The plain allocation resets the block state first, so the fast results must be collected
        // before it runs.
        plainAllocate(coded, 0, plainBudgets);
        std::vector<Contribution> plain = contributions(coded, 0);
        ASSERT_EQ(fast.size(), plain.size());
        forEachBlockOfTile(coded.tile(0), coded.components(), [&](CodeBlock* block, uint32_t, uint32_t, uint32_t) {
            frozen += block->coding.frozen;
            partial += block->layerPasses[0] > 0 && block->layerPasses[0] < block->coding.passes;
            whole += block->coding.passes > 0 && block->layerPasses[0] == block->coding.passes;
        });
        for (size_t k = 0; k < fast.size(); ++k) {
            EXPECT_EQ(fast[k].passes, plain[k].passes) << "block " << k;
            EXPECT_EQ(fast[k].bytes, plain[k].bytes) << "block " << k;
            EXPECT_EQ(fast[k].frozen, plain[k].frozen) << "block " << k;
        }
        EXPECT_EQ(fastBudgets[1], plainBudgets[1]);

        std::vector<uint8_t> packets = coded.writePackets(0);
        uint32_t nonEmpty = 0;
        Tile* tile = coded.tile(0);
        for (uint32_t c = 0; c < coded.components(); ++c)
            for (uint32_t r = 0; r <= tile->components[c].levels; ++r)
                for (uint32_t p = 0; p < tile->components[c].resolutions[r].precinctsAcross *
                                             tile->components[c].resolutions[r].precinctsDown;
                     ++p)
                    nonEmpty += tile->components[c].resolutions[r].precincts[p].empty ? 0 : 1;
        // An empty packet is 1 byte, plus 6 for an SOP marker segment and 2 for an EPH marker.
        uint32_t emptyHeader = 1 + (GetParam().sop ? 6 : 0) + (GetParam().eph ? 2 : 0);
        if (budget >= nonEmpty * emptyHeader) {
            EXPECT_LE(packets.size(), budget);
        } else {
            // A budget below the empty headers still yields exactly those headers.
            EXPECT_EQ(packets.size(), nonEmpty * emptyHeader);
        }

        // What was written reads back as allocated.
        std::vector<std::pair<uint32_t, uint32_t>> read = coded.readBack(packets);
        ASSERT_EQ(read.size(), fast.size());
        for (size_t k = 0; k < fast.size(); ++k) {
            EXPECT_EQ(read[k].first, fast[k].passes) << "block " << k;
            EXPECT_EQ(read[k].second, fast[k].bytes) << "block " << k;
        }
    }
    // The runs reach every kind of outcome.
    EXPECT_GT(frozen, 0u);
    EXPECT_GT(partial, 0u);
    EXPECT_GT(whole, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, TileAllocation,
    ::testing::Values(AllocationCase{"OneComponentSmallBlocks", 1, 2, 3, 0, false, false, false, 0},
                      AllocationCase{"ThreeComponentsPrecincts", 3, 3, 2, 2, false, false, false, 2},
                      AllocationCase{"SopAndEph", 2, 1, 3, 3, true, true, false, 4},
                      AllocationCase{"TerminationOnEachPass", 2, 2, 3, 0, false, true, true, 1},
                      AllocationCase{"NoLevels", 1, 0, 2, 0, true, false, false, 3}),
    [](const ::testing::TestParamInfo<AllocationCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Edge cases

CodingStyle smallBlocks(uint32_t scod = 0) {
    // One decomposition level with 8x8 blocks.
    CodingStyle style;
    style.levels = 1;
    style.blockWidthExponent = 3;
    style.blockHeightExponent = 3;
    style.scod = scod;
    return style;
}

ImageDescription twoTiles() {
    ImageDescription image;
    // A 100x50 image in 64x64 tiles gives two tiles, of 64 and 36 columns.
    image.width = 100;
    image.height = 50;
    image.tileWidth = 64;
    image.tileHeight = 64;
    return image;
}

uint32_t nonEmptyPrecincts(CodedImage& image, uint32_t t) {
    // Counts the precincts whose packets carry at least one byte, as the budget reserves one byte
    // for each.
    uint32_t count = 0;
    Tile* tile = image.tile(t);
    for (uint32_t c = 0; c < image.components(); ++c)
        for (uint32_t r = 0; r <= tile->components[c].levels; ++r) {
            Resolution* resolution = &tile->components[c].resolutions[r];
            for (uint32_t p = 0; p < resolution->precinctsAcross * resolution->precinctsDown; ++p)
                count += resolution->precincts[p].empty ? 0 : 1;
        }
    return count;
}

TEST(TileBudgets, FollowTheTilesAreasAfterOneBytePerPrecinct) {
    CodedImage coded(twoTiles(), smallBlocks());
    ASSERT_TRUE(coded.ready());
    ASSERT_EQ(coded.geometry()->tileCount, 2u);
    uint32_t n0 = nonEmptyPrecincts(coded, 0), n1 = nonEmptyPrecincts(coded, 1);
    EXPECT_EQ(n0, 2u);  // one precinct per resolution
    EXPECT_EQ(n1, 2u);
    // 10000 - 4 precinct bytes - 96 overhead = 9900 to share: 64 and 36 columns of 100.
    uint32_t budgets[2];
    ASSERT_EQ(distributeBudget(coded.geometry(), 10000, 96, budgets), JP2_OK);
    // 9900 * 64 / 100 = 6336, plus the tile's 2 precinct bytes.
    EXPECT_EQ(budgets[0], 2u + 6336u);
    EXPECT_EQ(budgets[1], 2u + 3564u);
    // Truncation toward zero: 1001 bytes to share give 640.64 and 360.36.
    ASSERT_EQ(distributeBudget(coded.geometry(), 1001 + 4 + 96, 96, budgets), JP2_OK);
    EXPECT_EQ(budgets[0], 2u + 640u);
    EXPECT_EQ(budgets[1], 2u + 360u);
}

TEST(TileBudgets, ATargetBelowTheOverheadAndPrecinctBytesIsRefused) {
    CodedImage coded(twoTiles(), smallBlocks());
    ASSERT_TRUE(coded.ready());
    uint32_t budgets[2];
    // One byte short of overhead plus the 4 precinct bytes is refused, as is a target below the
    // overhead alone.
    EXPECT_EQ(distributeBudget(coded.geometry(), 96 + 4 - 1, 96, budgets), JP2_ERROR_TARGET_TOO_SMALL);
    EXPECT_EQ(distributeBudget(coded.geometry(), 3, 96, budgets), JP2_ERROR_TARGET_TOO_SMALL);
    EXPECT_EQ(distributeBudget(coded.geometry(), 96 + 4, 96, budgets), JP2_OK);
}

struct MarkerCase {
    const char* name;
    uint32_t scod;
};

void PrintTo(const MarkerCase& c, std::ostream* out) {
    *out << c.name;
}

class ExactOverhead : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(ExactOverhead, ATargetOfJustTheOverheadLetsNoBlockContribute) {
    CodedImage coded(twoTiles(), smallBlocks(GetParam().scod));
    ASSERT_TRUE(coded.ready());
    std::mt19937 random(5);
    // Fixed overhead; a target of that plus one byte per precinct leaves no room for block data.
    uint32_t overhead = 120;
    uint32_t n = nonEmptyPrecincts(coded, 0) + nonEmptyPrecincts(coded, 1);
    std::vector<uint32_t> budgets(2);
    ASSERT_EQ(distributeBudget(coded.geometry(), n + overhead, overhead, budgets.data()), JP2_OK);
    for (uint32_t t = 0; t < 2; ++t) {
        // Each tile gets just its precinct bytes.
        EXPECT_EQ(budgets[t], nonEmptyPrecincts(coded, t));
        coded.codeBlocks(t, random, [](std::mt19937& r) { return 1 + r() % 10; });
        computeAllSlopes(coded, t);
        PacketWriting measuring = coded.measuring(t);
        ASSERT_EQ(allocateTile(coded.geometry(), t, budgets.data(), &measuring), JP2_OK);
        for (const Contribution& c : contributions(coded, t)) EXPECT_EQ(c.passes, 0u);
        // The same empty-header size as in the main allocation test, from the SOP and EPH bits.
        uint32_t emptyHeader = 1 + (GetParam().scod & 2 ? 6 : 0) + (GetParam().scod & 4 ? 2 : 0);
        EXPECT_EQ(coded.writePackets(t).size(), nonEmptyPrecincts(coded, t) * emptyHeader);
    }
}

INSTANTIATE_TEST_SUITE_P(Markers, ExactOverhead,
                         ::testing::Values(MarkerCase{"NoMarkers", 0}, MarkerCase{"Sop", 2}, MarkerCase{"Eph", 4},
                                           MarkerCase{"SopAndEph", 6}),
                         [](const ::testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

TEST(TileAllocationEdges, WhatATileLeavesRaisesTheNextTilesBudget) {
    CodedImage coded(twoTiles(), smallBlocks());
    ASSERT_TRUE(coded.ready());
    forEachBlockOfTile(coded.tile(0), 1, [&](CodeBlock* block, uint32_t, uint32_t, uint32_t) {
        // The slopes are convex, so all four passes are points.
        coded.codeBlock(block, {40, 30, 20, 10}, {100.0f, 90.0f, 70.0f, 40.0f});
    });
    computeAllSlopes(coded, 0);
    // A budget too large to fill, and a second tile starting at 300.
    std::vector<uint32_t> budgets{1000000, 300};
    PacketWriting measuring = coded.measuring(0);
    ASSERT_EQ(allocateTile(coded.geometry(), 0, budgets.data(), &measuring), JP2_OK);
    // Everything fits: every pass goes in, and the rest moves on.
    for (const Contribution& c : contributions(coded, 0)) EXPECT_EQ(c.passes, 4u);
    uint32_t written = static_cast<uint32_t>(coded.writePackets(0).size());
    // Tile 1 gains everything tile 0 did not write.
    EXPECT_EQ(budgets[1], 300u + 1000000u - written);

    // The last tile keeps what it leaves.
    std::mt19937 random(9);
    coded.codeBlocks(1, random, [](std::mt19937&) { return 1u; });
    computeAllSlopes(coded, 1);
    PacketWriting lastMeasuring = coded.measuring(1);
    uint32_t before = budgets[1];
    ASSERT_EQ(allocateTile(coded.geometry(), 1, budgets.data(), &lastMeasuring), JP2_OK);
    // Tile 1 is the last tile, so its budget stays the same whatever it leaves.
    EXPECT_EQ(budgets[1], before);
}

// Two blocks of one precinct: the first's first step is large and steep, the
// second's steps small and less steep.
class TwoBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        ImageDescription image;
        image.width = 16;
        image.height = 8;
        image.tileWidth = 16;
        image.tileHeight = 8;
        CodingStyle style;
        style.levels = 0;
        style.blockWidthExponent = 3;
        style.blockHeightExponent = 3;
        coded_ = std::make_unique<CodedImage>(image, style);
        // 16x8 with 8x8 blocks and no levels: one precinct, one band of two blocks.
        ASSERT_TRUE(coded_->ready());
        PrecinctBand* part = &coded_->tile(0)->components[0].resolutions[0].precincts[0].bands[0];
        ASSERT_EQ(part->blocksAcross * part->blocksDown, 2u);
        large_ = &part->codeBlocks[0];
        small_ = &part->codeBlocks[1];
    }

    // Empty headers: one byte, and with contributions a header of a few bytes.
    uint32_t allocate(uint32_t budget) {
        // One budget entry only; with a single tile there is no next tile to receive leftover
        // bytes.
        std::vector<uint32_t> budgets{budget};
        PacketWriting measuring = coded_->measuring(0);
        EXPECT_EQ(allocateTile(coded_->geometry(), 0, budgets.data(), &measuring), JP2_OK);
        return static_cast<uint32_t>(coded_->writePackets(0).size());
    }

    std::unique_ptr<CodedImage> coded_;
    CodeBlock* large_ = nullptr;
    CodeBlock* small_ = nullptr;
};

TEST_F(TwoBlocks, ABlockWhoseFirstStepDoesNotFitIsFrozenWhileSmallerStepsGoOn) {
    // Slope 100000 / 1000 = 100 is the steepest, but 1000 bytes exceed the budget of 60, so this
    // block is frozen first.
    coded_->codeBlock(large_, {1000}, {100000.0f});
    // Slopes 30/10 = 3, 20/10 = 2 and 10/10 = 1. All three passes fit in 30 bytes plus the header.
    coded_->codeBlock(small_, {30, 20, 10}, {60.0f, 50.0f, 30.0f});
    computeSlopes(large_);
    computeSlopes(small_);
    uint32_t written = allocate(60);
    EXPECT_EQ(large_->coding.frozen, 1);
    EXPECT_EQ(large_->layerPasses[0], 0u);
    EXPECT_EQ(small_->layerPasses[0], 3u);
    EXPECT_EQ(small_->layerBytes[0], 30u);
    EXPECT_LE(written, 60u);
}

TEST_F(TwoBlocks, APassThatAddsNoBytesIsNeverWhereAContributionEnds) {
    // Records order, the last pass first: the middle pass is followed by a
    // pass of no bytes, so it is no truncation point.
    coded_->codeBlock(large_, {40, 40, 12}, {90.0f, 60.0f, 48.0f});
    // The small block has no passes, so only the large one can contribute.
    coded_->codeBlock(small_, {}, {});
    computeSlopes(large_);
    std::set<uint32_t> seen;
    for (uint32_t budget = 1; budget < 80; ++budget) {
        SCOPED_TRACE(budget);
        uint32_t written = allocate(budget);
        seen.insert(large_->layerPasses[0]);
        // In coding order the passes are (12, 48), (40, 60) and (40, 90). The middle pass is
        // followed by no bytes, so it is no point. The third pass's slope is taken against the
        // first: 42 / 28 = 1.5.
        EXPECT_NE(large_->layerPasses[0], 2u);
        if (large_->layerPasses[0] == 1) {
            EXPECT_EQ(large_->layerBytes[0], 12u);
        }
        if (large_->layerPasses[0] == 3) {
            EXPECT_EQ(large_->layerBytes[0], 40u);
        }
        // A budget of 1 still lets the packet's empty header be written.
        EXPECT_LE(written, std::max(budget, 1u));
    }
    EXPECT_EQ(seen, (std::set<uint32_t>{0, 1, 3}));
}

TEST_F(TwoBlocks, AnExcludedPassGoesWithTheFirstPointWhoseBytesCoverIt) {
    // Coding order: (4, 8), (8, 20) merged into the first point, (14, 24)
    // followed by a pass of no bytes, (14, 26). A contribution ending at the
    // merged point holds two passes in 8 bytes; the third pass needs 14.
    coded_->codeBlock(large_, {14, 14, 8, 4}, {26.0f, 24.0f, 20.0f, 8.0f});
    coded_->codeBlock(small_, {}, {});
    computeSlopes(large_);
    std::set<uint32_t> seen;
    for (uint32_t budget = 1; budget < 40; ++budget) {
        SCOPED_TRACE(budget);
        uint32_t written = allocate(budget);
        seen.insert(large_->layerPasses[0]);
        if (large_->layerPasses[0] == 2) {
            EXPECT_EQ(large_->layerBytes[0], 8u);
        }
        if (large_->layerPasses[0] == 4) {
            EXPECT_EQ(large_->layerBytes[0], 14u);
        }
        EXPECT_LE(written, std::max(budget, 1u));
    }
    // Contributions end only at the first point (two passes) or at the last pass.
    EXPECT_EQ(seen, (std::set<uint32_t>{0, 2, 4}));
}

TEST(AllPasses, EveryPassAndEveryByteOfEveryCodedBlock) {
    CodedImage coded(twoTiles(), smallBlocks());
    ASSERT_TRUE(coded.ready());
    std::mt19937 random(21);
    coded.codeBlocks(0, random, [](std::mt19937& r) { return r() % 4 == 0 ? 0 : 1 + r() % 20; });
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    forEachBlockOfTile(coded.tile(0), 1, [&](CodeBlock* block, uint32_t, uint32_t, uint32_t) {
        // Preset to a wrong value, to show that includeAllPasses overwrites it.
        block->layerPasses[0] = 99;
        bool coded = block->coding.codedLength > 0;
        // A block with no coded bytes is expected to contribute nothing, whatever its pass count.
        expected.emplace_back(coded ? block->coding.passes : 0, coded ? block->coding.codedLength : 0);
    });
    includeAllPasses(coded.tile(0));
    size_t k = 0;
    forEachBlockOfTile(coded.tile(0), 1, [&](CodeBlock* block, uint32_t, uint32_t, uint32_t) {
        EXPECT_EQ(block->layerPasses[0], expected[k].first);
        EXPECT_EQ(block->layerBytes[0], expected[k].second);
        ++k;
    });
    std::vector<uint8_t> packets = coded.writePackets(0);
    std::vector<std::pair<uint32_t, uint32_t>> read = coded.readBack(packets);
    // What is written must read back as every pass and every byte.
    EXPECT_EQ(read, expected);
}

}  // namespace
