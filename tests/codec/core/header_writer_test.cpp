// The headers the encoder writes, read back by two independent readers: the
// project's decoder (what it answers must be what the encoder was told) and
// OpenJPEG's opj_dump, run as a black box. Tiles carry empty packets, so that
// a whole file is written and the decoder reads every tile-part header.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "conformance_cases.h"
#include "core/encoder/encoder_instance.h"
#include "core/grid_arithmetic.h"
#include "core/jp2/jp2_box_writer.h"
#include "core/jp2/jp2_boxes.h"
#include "core/markers/codestream_writer.h"
#include "core/markers/marker_codes.h"
#include "memory_stream.h"

using namespace corvane;
using namespace testsupport;

namespace {

// Passed as the tile and component index when a setting is meant for every tile or every
// component.
constexpr int32_t kAll = -1;

// The encoder's output sink. Each write lands at the offset it names and grows the buffer as
// needed, so an earlier range can also be written again.
struct FileOutput {
    std::vector<uint8_t> bytes;
    static int32_t write(const void* data, uint32_t offset, uint32_t count, void* context) {
        auto* output = static_cast<FileOutput*>(context);
        // offset + count is summed in 64 bits so it cannot wrap the way a 32-bit sum could.
        if (output->bytes.size() < uint64_t{offset} + count) output->bytes.resize(uint64_t{offset} + count);
        std::memcpy(output->bytes.data() + offset, data, count);
        return 0;
    }
};

// The decoder's sample callback; it drops every sample, since these tests look only at headers.
int32_t discardSamples(const void*, uint16_t, uint32_t, uint32_t, uint32_t, void*) {
    return 0;
}

// What a header case sets through the interface, and what the pipeline would
// add to the records (region shifts).
struct HeaderCase {
    // The name also becomes the test name and part of a temporary file name, so it holds
    // identifier characters only.
    const char* name;
    int32_t components;
    // Runs after start and before buildRecords, so everything it sets is in the instance when the
    // records are built.
    std::function<void(JP2_Compress_Handle)> configure;
    std::vector<uint32_t> mainMarkers;       // after SOC and SIZ
    std::vector<uint32_t> firstTileMarkers;  // between SOT and SOD
    // Region shifts are not set through the interface; buildRecords copies them into tile 0's
    // components.
    std::vector<uint8_t> roiShifts;          // per component, tile 0 only
    bool decodable = true;                   // the project's decoder takes sampled components as unsupported
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const HeaderCase& item, std::ostream* out) {
    *out << item.name;
}

// The property number is streamed into the failure message, so a refused setting names itself.
void setAll(JP2_Compress_Handle handle, int32_t property, intptr_t value) {
    ASSERT_EQ(JP2_Compress_SetProp(handle, property, value, kAll, kAll), JP2_OK) << property;
}

void setOne(JP2_Compress_Handle handle, int32_t property, intptr_t value, int32_t tile, int32_t component) {
    ASSERT_EQ(JP2_Compress_SetProp(handle, property, value, tile, component), JP2_OK) << property;
}

// Band exponents the way the reversible path derives them, and fixed steps
// for the irreversible one: the decoder only reads them here.
void fillQuantization(TileComponent* component, uint32_t precision) {
    // A component has 3 * levels + 1 bands: LL, then HL, LH and HH for each level.
    for (uint32_t b = 0; b < 3u * component->levels + 1; ++b) {
        // LL has gain 0 and the third band of each group (HH) has gain 2, the others 1. For an
        // 8-bit component with one level the exponents are 8, 9, 9 and 10.
        uint32_t gain = b == 0 ? 0 : ((b - 1) % 3 == 2 ? 2 : 1);
        component->exponents[b] = precision + gain;
        // No quantization has no mantissas; otherwise each band gets a distinct step so a mixed-up
        // band shows in the check.
        component->mantissas[b] = component->quantizationStyle == kQuantizationNone ? 0 : 100 + 7 * b;
    }
}

// The records the pipeline builds from the instance, as far as the headers need them.
class WrittenFile : public ::testing::Test {
protected:
    // The geometry is released first, through memory_, which counts into counting_; then both
    // instances end. The empty live set is checked last, after every allocation should be freed.
    void TearDown() override {
        if (geometry_.tiles) {
            EXPECT_EQ(geometryRelease(&geometry_, &memory_), 0);
        }
        if (encoder_) {
            EXPECT_EQ(JP2_Compress_End(encoder_), JP2_OK);
        }
        if (decoder_) {
            EXPECT_EQ(JP2_Decompress_End(decoder_), JP2_OK);
        }
        EXPECT_TRUE(counting_.live.empty());
    }

    void start(int32_t components) {
        // The geometry allocates through counting_ as well, so the leak check in TearDown covers
        // the records too.
        memory_ = memoryCallbacksOrHeap(CountingMemory::allocate, &counting_, CountingMemory::release, &counting_);
        ASSERT_EQ(JP2_Compress_Start(&encoder_, CountingMemory::allocate, &counting_, CountingMemory::release,
                                     &counting_, components),
                  JP2_OK);
        setAll(encoder_, JP2_Prop_OutputCallback, reinterpret_cast<intptr_t>(&FileOutput::write));
        setAll(encoder_, JP2_Prop_OutputContext, reinterpret_cast<intptr_t>(&output_));
    }

    // Copies the image fields into geometry_, builds the tiles, then fills each tile component
    // from the encoder's per-tile parameters. It must run after configure and before writeFile.
    void buildRecords(const std::vector<uint8_t>& roiShifts) {
        const EncoderImage* image = encoder_->image;
        const EncoderParameters* parameters = encoder_->parameters;
        geometry_.xsiz = image->xsiz;
        geometry_.ysiz = image->ysiz;
        geometry_.xosiz = image->xosiz;
        geometry_.yosiz = image->yosiz;
        geometry_.xtsiz = encoderTileWidth(image);
        geometry_.ytsiz = encoderTileHeight(image);
        geometry_.xtosiz = image->xtosiz;
        geometry_.ytosiz = image->ytosiz;
        geometry_.csiz = image->csiz;
        geometry_.componentCapacity = image->csiz;
        geometry_.precision = image->precision;
        geometry_.xrsiz = image->xrsiz;
        geometry_.yrsiz = image->yrsiz;
        // No limit on record memory for these small images.
        geometry_.recordBudget = UINT64_MAX;
        // The tiles must exist before the loop below fills them, and their count must match the
        // encoder's, since tile parameters are indexed by the same t.
        ASSERT_EQ(geometryBuildTiles(&geometry_, &memory_), JP2_OK);
        ASSERT_EQ(geometry_.tileCount, image->tileCount);
        for (uint32_t t = 0; t < geometry_.tileCount; ++t) {
            Tile* tile = &geometry_.tiles[t];
            const EncoderTileParameters* tileParameters = &parameters->tiles[t];
            tile->progressionOrder = tileParameters->progressionOrder;
            // Bit 0 of tileMarkers selects SOP and bit 1 EPH, so the value 3 turns both on.
            tile->usesSop = tileParameters->tileMarkers & 1;
            tile->usesEph = (tileParameters->tileMarkers >> 1) & 1;
            // The component transform is on only for the colour space.
            tile->multipleComponentTransform = parameters->colourSpace == JP2_ColourSpace_Colour;
            for (uint32_t c = 0; c < geometry_.csiz; ++c) {
                const EncoderTileComponentParameters* source = &tileParameters->components[c];
                TileComponent* component = &tile->components[c];
                component->levels = source->levels;
                component->xcb = source->xcb;
                component->ycb = source->ycb;
                component->reversible = source->reversible;
                component->style = codeBlockStyleFromBits(source->blockStyle);
                // One precinct byte per resolution slot, copied as is.
                std::memcpy(component->precinctExponents, source->precinctExponents, kPrecinctSlots);
                component->quantizationStyle = source->quantizationStyle;
                component->guardBits = source->guardBits;
                // Must follow the levels and quantization style, because fillQuantization reads
                // both; precision comes from the geometry, so a wider component gets larger
                // exponents.
                fillQuantization(component, componentPrecision(&geometry_, c));
                // Only tile 0 gets shifts, and only for components the vector covers.
                if (t == 0 && c < roiShifts.size()) component->roiShift = roiShifts[c];
            }
        }
    }

    // Packets of one layer: one per precinct of every resolution of every component.
    uint64_t packetCount(const Tile* tile) {
        uint64_t count = 0;
        for (uint32_t c = 0; c < geometry_.csiz; ++c) {
            const TileComponent* component = &tile->components[c];
            for (uint32_t r = 0; r <= component->levels; ++r) {
                // Resolution r is the component scaled down by 2^(levels - r).
                uint32_t shift = component->levels - r;
                uint64_t x0 = ceilShift(component->tcx0, shift), x1 = ceilShift(component->tcx1, shift);
                uint64_t y0 = ceilShift(component->tcy0, shift), y1 = ceilShift(component->tcy1, shift);
                // An empty resolution has no precincts and so no packets.
                if (x0 == x1 || y0 == y1) continue;
                uint32_t ppx = component->precinctExponents[r] & 0x0F, ppy = component->precinctExponents[r] >> 4;
                // Precincts span from floor(x0 / 2^ppx) to ceil(x1 / 2^ppx): x from 5 to 40 with
                // ppx = 4 gives 3 - 0 = 3 columns of precincts.
                count += (ceilShift(x1, ppx) - (x0 >> ppx)) * (ceilShift(y1, ppy) - (y0 >> ppy));
            }
        }
        return count;
    }

    // An empty packet is one zero byte, with its SOP segment before and its EPH marker after.
    std::vector<uint8_t> emptyPackets(const Tile* tile) {
        std::vector<uint8_t> bytes;
        uint64_t count = packetCount(tile);
        for (uint64_t i = 0; i < count; ++i) {
            if (tile->usesSop) {
                // SOP is the marker, a length of 4 and the packet index as 16 bits, the index
                // taken modulo 65536 by the byte casts.
                const uint8_t sop[6] = {0xFF, 0x91, 0, 4, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
                bytes.insert(bytes.end(), sop, sop + 6);
            }
            // A zero byte is a packet header whose first bit says the packet is empty.
            bytes.push_back(0);
            if (tile->usesEph) {
                bytes.push_back(0xFF);
                bytes.push_back(0x92);
            }
        }
        return bytes;
    }

    // Writes, in order, the JP2 boxes if asked for, the main header, one tile-part per tile with
    // its empty packets, and EOC. Then it closes the codestream box and flushes. Each header's
    // byte count is checked against the function that predicts it.
    void writeFile() {
        EncoderOutputStream* stream = encoder_->output;
        const bool jp2 = encoder_->parameters->isJp2File;
        if (jp2) {
            ASSERT_EQ(jp2HeaderWrite(stream, &geometry_, encoder_->parameters->colourSpace), JP2_OK);
            ASSERT_EQ(outputStreamLength(stream), jp2HeaderLength(&geometry_));
        }
        // Offset of SOC; the parsing checks start from it.
        codestreamStart_ = outputStreamLength(stream);
        ASSERT_EQ(mainHeaderWrite(stream, &geometry_), JP2_OK);
        ASSERT_EQ(outputStreamLength(stream) - codestreamStart_, mainHeaderLength(&geometry_));
        for (uint32_t t = 0; t < geometry_.tileCount; ++t) {
            std::vector<uint8_t> packets = emptyPackets(&geometry_.tiles[t]);
            // The length is needed before writing, because SOT carries the whole tile-part length:
            // header plus packets.
            uint64_t headerLength = tilePartHeaderLength(&geometry_, t);
            uint64_t start = outputStreamLength(stream);
            // Offsets of each SOT, used later to find the tile-part headers.
            tilePartStarts_.push_back(start);
            ASSERT_EQ(tilePartHeaderWrite(stream, &geometry_, t, static_cast<uint32_t>(headerLength + packets.size())),
                      JP2_OK);
            ASSERT_EQ(outputStreamLength(stream) - start, headerLength);
            ASSERT_EQ(outputStreamAppend(stream, packets.data(), static_cast<uint32_t>(packets.size())), JP2_OK);
        }
        ASSERT_EQ(codestreamEndWrite(stream), JP2_OK);
        if (jp2) {
            // The codestream box header (length and type, 8 bytes) sits right before SOC.
            ASSERT_EQ(jp2FinishCodestreamBox(stream, codestreamStart_ - 8), JP2_OK);
        }
        // Flushed last, so the output buffer holds everything before anything reads it.
        ASSERT_EQ(outputStreamFlush(stream), JP2_OK);
    }

    // Markers of a header from `offset` up to `end` (SOT or SOD), each with its segment.
    std::vector<uint32_t> markersFrom(uint64_t offset, uint32_t end) {
        std::vector<uint32_t> markers;
        const std::vector<uint8_t>& bytes = output_.bytes;
        // Each segment length counts itself but not the marker, so the next marker is 2 + length
        // bytes on. The scan stops at the end marker or when fewer than 4 bytes remain.
        while (offset + 4 <= bytes.size()) {
            uint32_t marker = uint32_t{bytes[offset]} << 8 | bytes[offset + 1];
            if (marker == end) break;
            markers.push_back(marker);
            offset += 2 + (uint32_t{bytes[offset + 2]} << 8 | bytes[offset + 3]);
        }
        return markers;
    }

    void openDecoder() {
        stream_.bytes = output_.bytes;
        // The decoder shares counting_, so its allocations fall under the same leak check.
        ASSERT_EQ(startDecoder(stream_, counting_, &decoder_), JP2_OK);
        ASSERT_EQ(JP2_Decompress_SetProp(decoder_, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(&discardSamples)),
                  JP2_OK);
        // Decoding the whole image makes the decoder read every tile-part header.
        ASSERT_EQ(JP2_Decompress_Image(decoder_), JP2_OK);
    }

    intptr_t encoderValue(int32_t property, int32_t tile, int32_t component) {
        // Starts at -1, so a failed get shows up as a mismatch as well as a failed expectation.
        JP2_Property_Value value = -1;
        EXPECT_EQ(JP2_Compress_GetProp(encoder_, property, &value, tile, component), JP2_OK) << property;
        // A tile size of 0 is mapped to the full grid size so it can be compared with the
        // decoder's answer.
        if (property == JP2_Prop_TileWidth && value == 0) value = encoder_->image->xsiz;
        if (property == JP2_Prop_TileHeight && value == 0) value = encoder_->image->ysiz;
        return value;
    }

    intptr_t decoderValue(int32_t property, int32_t tile, int32_t component) {
        JP2_Property_Value value = -1;
        EXPECT_EQ(JP2_Decompress_GetProp(decoder_, property, &value, tile, component), JP2_OK) << property;
        return value;
    }

    CountingMemory counting_;
    MemoryCallbacks memory_;
    JP2_Compress_Handle encoder_ = nullptr;
    JP2_Decompress_Handle decoder_ = nullptr;
    // Zero-initialised so TearDown releases the geometry only once tiles were built.
    ImageGeometry geometry_{};
    FileOutput output_;
    MemoryStream stream_;
    uint64_t codestreamStart_ = 0;
    std::vector<uint64_t> tilePartStarts_;
};

class HeaderWriting : public WrittenFile, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderWriting, WritesTheSegmentsThatAreNeeded) {
    const HeaderCase& item = GetParam();
    start(item.components);
    item.configure(encoder_);
    buildRecords(item.roiShifts);
    writeFile();
    // +2 skips SOC, which has no length field.
    std::vector<uint32_t> main = markersFrom(codestreamStart_ + 2, kMarkerSot);
    ASSERT_GE(main.size(), 1u);
    EXPECT_EQ(main[0], uint32_t{kMarkerSiz});
    // After SIZ, the main header holds exactly the expected markers, in order.
    EXPECT_EQ(std::vector<uint32_t>(main.begin() + 1, main.end()), item.mainMarkers);
    // +12 skips the SOT segment: its marker (2 bytes) and its 10 bytes of segment.
    EXPECT_EQ(markersFrom(tilePartStarts_[0] + 12, kMarkerSod), item.firstTileMarkers);
    // The file ends with EOC in both forms, since the codestream box is the last box of a JP2
    // file.
    uint32_t last = uint32_t{output_.bytes[output_.bytes.size() - 2]} << 8 | output_.bytes.back();
    EXPECT_EQ(last, uint32_t{kMarkerEoc});
}

// Everything the decoder answers about the file is what the encoder was told.
TEST_P(HeaderWriting, TheDecoderReadsWhatWasSet) {
    const HeaderCase& item = GetParam();
    if (!item.decodable) GTEST_SKIP() << "sampled components are not decoded";
    start(item.components);
    item.configure(encoder_);
    buildRecords(item.roiShifts);
    writeFile();
    openDecoder();
    // File-wide properties, read at tile 0 and component 0.
    for (int32_t property : {JP2_Prop_Components, JP2_Prop_TileWidth, JP2_Prop_TileHeight, JP2_Prop_Tiles,
                             JP2_Prop_IsJP2File, JP2_Prop_GridWidth, JP2_Prop_GridHeight, JP2_Prop_ImageOffsetX,
                             JP2_Prop_ImageOffsetY, JP2_Prop_TileOffsetX, JP2_Prop_TileOffsetY, JP2_Prop_ColourSpace})
        EXPECT_EQ(decoderValue(property, 0, 0), encoderValue(property, 0, 0)) << property;
    const uint32_t tiles = encoder_->image->tileCount;
    for (int32_t c = 0; c < item.components; ++c) {
        for (int32_t property : {JP2_Prop_Width, JP2_Prop_Height, JP2_Prop_BitDepth, JP2_Prop_Signed})
            EXPECT_EQ(decoderValue(property, 0, c), encoderValue(property, 0, c)) << property << " component " << c;
    }
    for (uint32_t t = 0; t < tiles; ++t) {
        const int32_t tile = static_cast<int32_t>(t);
        for (int32_t property : {JP2_Prop_TileMarkers, JP2_Prop_Progression})
            EXPECT_EQ(decoderValue(property, tile, 0), encoderValue(property, tile, 0)) << property << " tile " << t;
        // Every file here is written with a single layer.
        EXPECT_EQ(decoderValue(JP2_Prop_Layers, tile, 0), 1);
        for (int32_t c = 0; c < item.components; ++c) {
            for (int32_t property : {JP2_Prop_GuardBits, JP2_Prop_Reversible, JP2_Prop_Levels, JP2_Prop_BlockWidth,
                                     JP2_Prop_BlockHeight, JP2_Prop_BlockStyle}) {
                EXPECT_EQ(decoderValue(property, tile, c), encoderValue(property, tile, c))
                    << property << " tile " << t << " component " << c;
            }
            const EncoderTileComponentParameters* set = &encoder_->parameters->tiles[t].components[c];
            // Precinct exponents are checked for every resolution, levels inclusive.
            for (int32_t r = 0; r <= set->levels; ++r) {
                uint8_t width = 0, height = 0;
                ASSERT_EQ(JP2_Decompress_GetPrecinct(decoder_, &width, &height, tile, static_cast<uint16_t>(c), r),
                          JP2_OK);
                EXPECT_EQ(width, set->precinctExponents[r] & 0x0F) << "tile " << t << " component " << c << " r " << r;
                EXPECT_EQ(height, set->precinctExponents[r] >> 4) << "tile " << t << " component " << c << " r " << r;
            }
        }
    }
}

// What opj_dump reports of the main header, per component.
struct DumpedComponent {
    // Keys and values of one block of the report, as text.
    std::map<std::string, std::string> fields;
};

// Starts a block at each line that contains the opening text and ends it at a line with '}'.
// Inside a block, each key=value line is stored. The key takes letters, spaces, parentheses,
// slashes and commas up to the first '=', so "dx=1, dy=2" gives key "dx" and value "1, dy=2".
std::vector<DumpedComponent> dumpComponents(const std::string& report, const char* opening) {
    std::vector<DumpedComponent> components;
    std::istringstream lines(report);
    std::string line;
    bool inside = false;
    static const std::regex assignment("([A-Za-z_ ()/,]+)=(.*)");
    while (std::getline(lines, line)) {
        if (line.find(opening) != std::string::npos) {
            components.emplace_back();
            inside = true;
            continue;
        }
        if (line.find('}') != std::string::npos) inside = false;
        if (!inside) continue;
        std::smatch m;
        std::string trimmed = std::regex_replace(line, std::regex("^\\s+"), "");
        // components.back() exists here, since a block only opens after emplace_back.
        if (std::regex_match(trimmed, m, assignment)) components.back().fields[m[1]] = m[2];
    }
    return components;
}

TEST_P(HeaderWriting, OpenJpegReadsTheMainHeader) {
    const HeaderCase& item = GetParam();
    start(item.components);
    item.configure(encoder_);
    buildRecords(item.roiShifts);
    writeFile();
    const bool jp2 = encoder_->parameters->isJp2File;
    // The extension follows the format, so opj_dump takes the file for what it is.
    std::string path = ::testing::TempDir() + "header_" + item.name + (jp2 ? ".jp2" : ".j2k");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(output_.bytes.data()),
                                                 static_cast<std::streamsize>(output_.bytes.size()));
    int status = -1;
    // stderr is merged into the report, so error lines are caught by the check below.
    std::string report = runCommand("opj_dump -i '" + path + "' 2>&1", &status);
    // The file is removed before the asserts, so a failing case does not leave it behind.
    std::remove(path.c_str());
    ASSERT_EQ(status, 0) << report;
    ASSERT_EQ(report.find("ERROR"), std::string::npos) << report;

    const EncoderImage* image = encoder_->image;
    // "component " opens the blocks with sampling, precision and signedness; "comp " opens the
    // coding-parameter blocks. Each kind must give one block per component.
    std::vector<DumpedComponent> sampled = dumpComponents(report, "component ");
    std::vector<DumpedComponent> coded = dumpComponents(report, "comp ");
    ASSERT_EQ(sampled.size(), image->csiz);
    ASSERT_EQ(coded.size(), image->csiz);
    const Tile* tile = &geometry_.tiles[0];
    for (uint32_t c = 0; c < image->csiz; ++c) {
        SCOPED_TRACE("component " + std::to_string(c));
        const TileComponent* component = &tile->components[c];
        // The dx value also holds the rest of the line, as dumpComponents splits at the first '='.
        EXPECT_EQ(sampled[c].fields["dx"], std::to_string(image->xrsiz[c]) + ", dy=" + std::to_string(image->yrsiz[c]));
        EXPECT_EQ(sampled[c].fields["prec"], std::to_string(encoderPrecision(image, c)));
        EXPECT_EQ(sampled[c].fields["sgnd"], std::to_string(image->isSigned[c]));
        // The report counts resolutions, one more than the levels.
        EXPECT_EQ(coded[c].fields["numresolutions"], std::to_string(component->levels + 1));
        EXPECT_EQ(coded[c].fields["cblkw"], "2^" + std::to_string(component->xcb));
        EXPECT_EQ(coded[c].fields["cblkh"], "2^" + std::to_string(component->ycb));
        EXPECT_EQ(coded[c].fields["qntsty"], std::to_string(component->quantizationStyle));
        EXPECT_EQ(coded[c].fields["numgbits"], std::to_string(component->guardBits));
        EXPECT_EQ(coded[c].fields["qmfbid"], std::to_string(component->reversible));
        EXPECT_EQ(coded[c].fields["roishift"], std::to_string(component->roiShift));
        std::string precincts;
        for (uint32_t r = 0; r <= component->levels; ++r)
            precincts += "(" + std::to_string(component->precinctExponents[r] & 0x0F) + "," +
                         std::to_string(component->precinctExponents[r] >> 4) + ") ";
        // Built with a trailing space after each pair, the way the report's line ends.
        EXPECT_EQ(coded[c].fields["preccintsize (w,h)"], precincts);
    }
}

// Width, height and bit depth for every component.
void grey(JP2_Compress_Handle handle, intptr_t width, intptr_t height, intptr_t depth) {
    setAll(handle, JP2_Prop_Width, width);
    setAll(handle, JP2_Prop_Height, height);
    setAll(handle, JP2_Prop_BitDepth, depth);
}

// Typed as uint32_t so the brace lists in the cases build std::vector<uint32_t>.
const uint32_t kQcd = kMarkerQcd, kQcc = kMarkerQcc, kCod = kMarkerCod, kCoc = kMarkerCoc, kRgn = kMarkerRgn;

// Each case gives its name, component count, settings, the markers expected after SIZ in the main
// header, those expected in tile 0's header, and region shifts.
const HeaderCase kHeaderCases[] = {
    {"OneComponent", 1, [](JP2_Compress_Handle h) { grey(h, 64, 48, 8); }, {kQcd, kCod}, {}, {}},
    {"ColourJp2File", 3,
     [](JP2_Compress_Handle h) {
         grey(h, 40, 30, 8);
         setAll(h, JP2_Prop_ColourSpace, JP2_ColourSpace_Colour);
         setAll(h, JP2_Prop_IsJP2File, 1);
     },
     {kQcd, kCod}, {}, {}},
    {"SignedAndWiderComponent", 2,
     [](JP2_Compress_Handle h) {
         grey(h, 33, 17, 12);
         // Signedness goes into SIZ, not into QCC or COC.
         setOne(h, JP2_Prop_Signed, 1, kAll, 0);
         // A wider component has larger band exponents, so component 1 needs its own QCC; coding
         // is unchanged, so there is no COC.
         setOne(h, JP2_Prop_BitDepth, 16, kAll, 1);
         setAll(h, JP2_Prop_IsJP2File, 1);
     },
     {kQcd, kQcc, kCod}, {}, {}},
    {"TilesWithOffsets", 1,
     [](JP2_Compress_Handle h) {
         grey(h, 100, 80, 8);
         setAll(h, JP2_Prop_ImageOffsetX, 5);
         setAll(h, JP2_Prop_ImageOffsetY, 3);
         setAll(h, JP2_Prop_TileWidth, 32);
         setAll(h, JP2_Prop_TileHeight, 32);
         setAll(h, JP2_Prop_TileOffsetX, 2);
         setAll(h, JP2_Prop_TileOffsetY, 1);
         // Tiles 1 to 3 differ from tile 0; only tile 0's header is checked here, and it has no
         // markers.
         setOne(h, JP2_Prop_Levels, 3, 1, kAll);
         setOne(h, JP2_Prop_GuardBits, 4, 2, 0);
         setOne(h, JP2_Prop_BlockWidth, 16, 3, 0);
         ASSERT_EQ(JP2_Compress_SetPrecinct(h, 4, 5, 4, 0, 1), JP2_OK);
     },
     {kQcd, kCod}, {}, {}},
    {"Irreversible", 2,
     [](JP2_Compress_Handle h) {
         grey(h, 50, 50, 10);
         setAll(h, JP2_Prop_Reversible, 0);
         setAll(h, JP2_Prop_TileWidth, 25);
         // Only tile 1, component 1 gets 2 levels.
         setOne(h, JP2_Prop_Levels, 2, 1, 1);
     },
     {kQcd, kQcc, kCod}, {kQcd, kQcc}, {}},
    {"ScalarDerived", 1,
     [](JP2_Compress_Handle h) {
         grey(h, 20, 20, 8);
         setAll(h, JP2_Prop_Reversible, 0);
         setAll(h, JP2_Prop_QuantStyle, 1);
     },
     {kQcd, kCod}, {kQcd}, {}},
    {"CodingStyle", 1,
     [](JP2_Compress_Handle h) {
         grey(h, 70, 45, 8);
         setAll(h, JP2_Prop_BlockWidth, 32);
         setAll(h, JP2_Prop_BlockHeight, 16);
         setAll(h, JP2_Prop_BlockStyle, 0x3E);
         // Both bits: SOP before each packet and EPH after each header.
         setAll(h, JP2_Prop_TileMarkers, 3);
         setAll(h, JP2_Prop_Progression, 2);
         setAll(h, JP2_Prop_Levels, 3);
         ASSERT_EQ(JP2_Compress_SetPrecinct(h, 5, 4, kAll, kAll, kAll), JP2_OK);
         ASSERT_EQ(JP2_Compress_SetPrecinct(h, 3, 3, kAll, kAll, 0), JP2_OK);
     },
     {kQcd, kCod}, {}, {}},
    {"ComponentsDiffer", 3,
     [](JP2_Compress_Handle h) {
         grey(h, 30, 30, 8);
         // Component 2 differs in levels, which changes its exponents too, so it gets QCC as well
         // as COC; component 1 differs in block width and guard bits, giving one of each.
         setOne(h, JP2_Prop_Levels, 2, kAll, 2);
         setOne(h, JP2_Prop_BlockWidth, 16, kAll, 1);
         setOne(h, JP2_Prop_GuardBits, 1, kAll, 1);
     },
     {kQcd, kQcc, kQcc, kCod, kCoc, kCoc}, {}, {}},
    {"TileDiffersOnlyInPrecincts", 1,
     [](JP2_Compress_Handle h) {
         grey(h, 64, 32, 8);
         setAll(h, JP2_Prop_TileWidth, 32);
         // Only a later tile differs, so the main header keeps its defaults and tile 0's header
         // stays empty.
         ASSERT_EQ(JP2_Compress_SetPrecinct(h, 4, 4, 1, 0, 5), JP2_OK);
     },
     {kQcd, kCod}, {}, {}},
    {"RegionShifts", 2, [](JP2_Compress_Handle h) { grey(h, 16, 16, 8); }, {kQcd, kCod, kRgn}, {}, {0, 9}},
    {"SampledComponents", 3,
     [](JP2_Compress_Handle h) {
         const intptr_t sizes[] = {100, 50, 50};
         for (int32_t c = 0; c < 3; ++c) {
             setOne(h, JP2_Prop_Width, sizes[c], kAll, c);
             setOne(h, JP2_Prop_Height, sizes[c], kAll, c);
         }
         setAll(h, JP2_Prop_BitDepth, 8);
     },
     {kQcd, kCod}, {}, {}, false},
    {"TwoByteComponentIndices", 300,
     [](JP2_Compress_Handle h) {
         grey(h, 8, 8, 8);
         // Component 299 cannot be named in one byte, so its QCC and COC carry 16-bit indices.
         setOne(h, JP2_Prop_Levels, 1, kAll, 299);
     },
     {kQcd, kQcc, kCod, kCoc}, {}, {}},
};

// The case name becomes the test name.
INSTANTIATE_TEST_SUITE_P(Table, HeaderWriting, ::testing::ValuesIn(kHeaderCases),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// The later tile-parts of tiled cases carry what differs from tile 0.
TEST_F(WrittenFile, TilePartHeadersCarryWhatDiffersFromTileZero) {
    // 64 columns in tiles 16 wide give four tiles across, one tile-part each.
    start(1);
    grey(encoder_, 64, 32, 8);
    setAll(encoder_, JP2_Prop_TileWidth, 16);
    setOne(encoder_, JP2_Prop_Levels, 2, 1, 0);
    ASSERT_EQ(JP2_Compress_SetPrecinct(encoder_, 4, 4, 2, 0, 5), JP2_OK);
    buildRecords({});
    // Set after buildRecords, which gives shifts only to tile 0; tile 3 then differs from tile 0
    // only by its shift.
    geometry_.tiles[3].components[0].roiShift = 3;
    writeFile();
    // Levels change the band exponents too, so tile 1 also needs its own QCD.
    EXPECT_EQ(markersFrom(tilePartStarts_[1] + 12, kMarkerSod), (std::vector<uint32_t>{kQcd, kCod}));
    EXPECT_EQ(markersFrom(tilePartStarts_[2] + 12, kMarkerSod), (std::vector<uint32_t>{kCod}));
    // A shift alone adds RGN and nothing else.
    EXPECT_EQ(markersFrom(tilePartStarts_[3] + 12, kMarkerSod), (std::vector<uint32_t>{kRgn}));
    for (size_t t = 0; t < tilePartStarts_.size(); ++t) {
        const uint8_t* sot = output_.bytes.data() + tilePartStarts_[t];
        // SOT is marker (2), Lsot (2), Isot (2), Psot (4), TPsot (1), TNsot (1); Psot is read
        // big-endian from bytes 6 to 9.
        uint32_t psot = uint32_t{sot[6]} << 24 | uint32_t{sot[7]} << 16 | uint32_t{sot[8]} << 8 | sot[9];
        // A tile-part runs up to the next SOT; the last one runs up to the 2-byte EOC.
        uint64_t next = t + 1 < tilePartStarts_.size() ? tilePartStarts_[t + 1] : output_.bytes.size() - 2;
        EXPECT_EQ(psot, next - tilePartStarts_[t]) << t;
        EXPECT_EQ((uint32_t{sot[4]} << 8 | sot[5]), t);
        // Tile-part index 0 of a count of 1: every tile is one tile-part.
        EXPECT_EQ(sot[10], 0);
        EXPECT_EQ(sot[11], 1);
    }
}

// The JP2 boxes byte for byte where they depend on the components.
struct BoxCase {
    const char* name;
    std::vector<int> depths;  // negative for signed
    uint32_t colourSpace;
    // Box header 8 + ihdr 22 + colr 15 = 45; a bpcc box adds 8 + one byte per component, so 2
    // components give 55.
    uint32_t headerBoxLength;
    // Depth minus one, with 0x80 set when signed: 12 signed gives 0x8B. It is 255 when components
    // differ, and their values then go into bpcc.
    uint8_t bpc;
    std::vector<uint8_t> bitsPerComponent;  // empty: no bpcc box
    // 16 is sRGB and 17 greyscale, as JP2 enumerates them.
    uint32_t enumeratedColour;
};

void PrintTo(const BoxCase& item, std::ostream* out) {
    *out << item.name;
}

class Jp2Boxes : public WrittenFile, public ::testing::WithParamInterface<BoxCase> {};

// Reads a big-endian 32-bit value.
uint32_t u32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t{bytes[offset]} << 24 | uint32_t{bytes[offset + 1]} << 16 | uint32_t{bytes[offset + 2]} << 8 |
           bytes[offset + 3];
}

TEST_P(Jp2Boxes, DescribeTheComponents) {
    const BoxCase& item = GetParam();
    start(static_cast<int32_t>(item.depths.size()));
    grey(encoder_, 12, 9, 8);
    for (size_t c = 0; c < item.depths.size(); ++c) {
        // The depth's sign selects signedness and its magnitude the bit depth.
        setOne(encoder_, JP2_Prop_BitDepth, std::abs(item.depths[c]), kAll, static_cast<int32_t>(c));
        setOne(encoder_, JP2_Prop_Signed, item.depths[c] < 0, kAll, static_cast<int32_t>(c));
    }
    setAll(encoder_, JP2_Prop_IsJP2File, 1);
    // Grey cases leave the colour space unset.
    if (item.colourSpace == JP2_ColourSpace_Colour) setAll(encoder_, JP2_Prop_ColourSpace, JP2_ColourSpace_Colour);
    buildRecords({});
    writeFile();
    const std::vector<uint8_t>& bytes = output_.bytes;
    const std::vector<uint8_t> signature = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12), signature);
    const std::vector<uint8_t> fileType = {0, 0, 0, 20, 'f', 't', 'y', 'p', 'j', 'p', '2', ' ',
                                           0, 0, 0, 0,  'j', 'p', '2', ' '};
    ASSERT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 32), fileType);
    EXPECT_EQ(u32At(bytes, 32), item.headerBoxLength);
    EXPECT_EQ(u32At(bytes, 36), boxType('j', 'p', '2', 'h'));
    EXPECT_EQ(u32At(bytes, 40), 22u);
    EXPECT_EQ(u32At(bytes, 44), boxType('i', 'h', 'd', 'r'));
    EXPECT_EQ(u32At(bytes, 48), 9u);
    // ihdr stores height (9) before width (12).
    EXPECT_EQ(u32At(bytes, 52), 12u);
    EXPECT_EQ((uint32_t{bytes[56]} << 8 | bytes[57]), item.depths.size());
    EXPECT_EQ(bytes[58], item.bpc);
    // Compression type 7 is the value JP2 defines for JPEG 2000.
    EXPECT_EQ(bytes[59], 7);
    // After ihdr's fields come two one-byte fields, so the next box starts at 62.
    size_t colour = 62;
    if (!item.bitsPerComponent.empty()) {
        EXPECT_EQ(u32At(bytes, 62), 8 + item.depths.size());
        EXPECT_EQ(u32At(bytes, 66), boxType('b', 'p', 'c', 'c'));
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 70, bytes.begin() + 70 + item.depths.size()),
                  item.bitsPerComponent);
        colour = 70 + item.depths.size();
    }
    // colr length 15 = 8 header + method, precedence and approximation bytes + 4-byte enumerated
    // colour space.
    EXPECT_EQ(u32At(bytes, colour), 15u);
    EXPECT_EQ(u32At(bytes, colour + 4), boxType('c', 'o', 'l', 'r'));
    // Method 1 is an enumerated colour space.
    EXPECT_EQ(bytes[colour + 8], 1);
    EXPECT_EQ(u32At(bytes, colour + 11), item.enumeratedColour);
    size_t codestreamBox = colour + 15;
    // The codestream box follows jp2h directly, which starts at 32.
    EXPECT_EQ(codestreamBox, 32 + item.headerBoxLength);
    // The codestream box length covers the rest of the file.
    EXPECT_EQ(u32At(bytes, codestreamBox), bytes.size() - codestreamBox);
    EXPECT_EQ(u32At(bytes, codestreamBox + 4), boxType('j', 'p', '2', 'c'));
    // The codestream opens with SOC followed by SIZ.
    EXPECT_EQ(u32At(bytes, codestreamBox + 8), 0xFF4FFF51u);
}

const BoxCase kBoxCases[] = {
    {"ThreeEightBitColour", {8, 8, 8}, JP2_ColourSpace_Colour, 45, 7, {}, 16},
    {"EightAndSixteenBits", {8, 16}, JP2_ColourSpace_Grey, 55, 255, {7, 15}, 17},
    {"SignedGrey", {-12}, JP2_ColourSpace_Grey, 45, 0x8B, {}, 17},
    {"SignednessDiffers", {12, -12}, JP2_ColourSpace_Grey, 55, 255, {11, 0x8B}, 17},
};

INSTANTIATE_TEST_SUITE_P(Table, Jp2Boxes, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

}  // namespace
