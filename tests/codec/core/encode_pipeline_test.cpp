// Whole encodes through JP2_Compress_*: lossless round trips through our own
// decoder over the parameters a caller can vary, the refusals of the
// parameter checks, the first bytes of the output, and failures of memory
// and of the input callback.
#include <gtest/gtest.h>

#include <map>

#include "image_encoding.h"
#include "image_planes.h"
#include "sample_images.h"

using namespace testsupport;

namespace {

// Builds each named sample image with derivedImage only the first time it is asked for, and keeps
// it in a function-local static map for the rest of the run, so every case naming the same source
// shares one set of planes. The returned reference stays valid because std::map never moves its
// nodes when later names are inserted. A caller that must alter the planes copies them first, as
// ColourWithTwoComponents does.
const std::vector<Plane>& source(const std::string& name) {
    static std::map<std::string, std::vector<Plane>> sources;
    auto found = sources.find(name);
    if (found == sources.end()) found = sources.emplace(name, derivedImage(name)).first;
    return found->second;
}

// One row of the round-trip table. INSTANTIATE_TEST_SUITE_P below turns `name` into the test
// name's suffix, so each name must be unique and made of letters, digits or underscores. `source`
// is the key passed to source().
struct LosslessCase {
    std::string name;
    std::string source;
    EncodeSettings settings;
};

// Returns the fixed cases followed by generated ones: five tiled colour cases, one per progression
// order, and six greyscale cases, one per level count.
std::vector<LosslessCase> losslessCases() {
    std::vector<LosslessCase> cases = {
        {"Grey8Defaults", "grey8", {}},
        {"Rgb8ColourTransform", "rgb8", {}},
        {"Grey12", "grey12", {}},
        {"Grey16", "grey16", {}},
        {"Signed12", "signed12", {}},
        {"Rgb12", "rgb12", {}},
        {"Grey8Tiles64", "grey8", settingsWith([](EncodeSettings& s) { s.tileWidth = s.tileHeight = 64; })},
        {"Rgb8TilesWithOffsets", "rgb8", settingsWith([](EncodeSettings& s) {
             // The tile grid starts at 5,3 and the image at 37,11, so the first tiles begin before
             // the image does.
             s.imageOffsetX = 37;
             s.imageOffsetY = 11;
             s.tileOffsetX = 5;
             s.tileOffsetY = 3;
             s.tileWidth = 100;
             s.tileHeight = 70;
         })},
        {"Grey8ImageOffsetOdd", "grey8", settingsWith([](EncodeSettings& s) {
             s.imageOffsetX = 13;
             s.imageOffsetY = 7;
         })},
        {"Grey8Precincts", "grey8", settingsWith([](EncodeSettings& s) { s.precincts = {{4, 4}, {5, 6}, {6, 5}}; })},
        {"Grey8SmallPrecinctsAndBlocks", "grey8", settingsWith([](EncodeSettings& s) {
             s.precincts = {{2, 2}, {3, 3}};
             s.blockWidth = 16;
             s.blockHeight = 8;
         })},
        {"Grey8SopEph", "grey8", settingsWith([](EncodeSettings& s) { s.markers = 3; })},
        {"Grey8Blocks4x1024", "grey8", settingsWith([](EncodeSettings& s) {
             s.blockWidth = 1024;
             s.blockHeight = 4;
         })},
        {"Grey8Reset", "grey8", settingsWith([](EncodeSettings& s) { s.blockStyle = JP2_BlockStyle_Reset; })},
        {"Grey8TerminateEachPass", "grey8",
         settingsWith([](EncodeSettings& s) { s.blockStyle = JP2_BlockStyle_TerminateEachPass; })},
        {"Grey8VerticallyCausal", "grey8",
         settingsWith([](EncodeSettings& s) { s.blockStyle = JP2_BlockStyle_VerticallyCausal; })},
        {"Grey8SegmentationSymbols", "grey8",
         settingsWith([](EncodeSettings& s) { s.blockStyle = JP2_BlockStyle_SegmentationSymbols; })},
        {"Grey8AllStyles", "grey8", settingsWith([](EncodeSettings& s) {
             s.blockStyle = JP2_BlockStyle_Reset | JP2_BlockStyle_TerminateEachPass |
                            JP2_BlockStyle_VerticallyCausal | JP2_BlockStyle_PredictableTermination |
                            JP2_BlockStyle_SegmentationSymbols;
         })},
        // One length per terminated pass: long packet headers.
        {"Grey16AllStyles", "grey16", settingsWith([](EncodeSettings& s) {
             s.blockStyle = JP2_BlockStyle_Reset | JP2_BlockStyle_TerminateEachPass |
                            JP2_BlockStyle_VerticallyCausal | JP2_BlockStyle_SegmentationSymbols;
         })},
        {"Grey8Jp2File", "grey8", settingsWith([](EncodeSettings& s) { s.jp2 = true; })},
        {"Rgb8Jp2FileTiles", "rgb8", settingsWith([](EncodeSettings& s) {
             s.jp2 = true;
             s.tileWidth = 128;
             s.tileHeight = 128;
         })},
        {"Grey16BigEndianInput", "grey16", settingsWith([](EncodeSettings& s) { s.byteOrder = 1; })},
        {"Rgb8WithoutTransform", "rgb8", settingsWith([](EncodeSettings& s) { s.colourSpace = JP2_ColourSpace_Grey; })},
        {"Grey8RegionOfInterest", "grey8", settingsWith([](EncodeSettings& s) {
             s.roi[0] = 250;
             s.roi[1] = 300;
             s.roi[2] = 400;
             s.roi[3] = 200;
         })},
    };
    // Index i names progression value i, so the loop pairs each name with the value it sets;
    // EncoderProperties accepts progression values up to 4 and refuses 5.
    const char* orders[] = {"Lrcp", "Rlcp", "Rpcl", "Pcrl", "Cprl"};
    for (int order = 0; order < 5; ++order) {
        // The lambda captures `order` by value, so each case keeps its own progression whenever
        // settingsWith runs it.
        cases.push_back({std::string("Rgb8Tiles") + orders[order], "rgb8", settingsWith([order](EncodeSettings& s) {
                             s.progression = order;
                             s.tileWidth = 96;
                             s.tileHeight = 80;
                             s.tileOffsetX = 0;
                             s.precincts = {{3, 3}, {4, 4}};
                             // Alternates the marker setting: orders 0, 2 and 4 (Lrcp, Rpcl, Cprl)
                             // get 2, and orders 1 and 3 (Rlcp, Pcrl) get 1.
                             s.markers = order % 2 ? 1 : 2;
                         })});
    }
    // Each count is both the setting and the name suffix, so 7 gives the case Grey8Levels7.
    for (int levels : {0, 1, 2, 3, 7, 8}) {
        cases.push_back({"Grey8Levels" + std::to_string(levels), "grey8",
                         settingsWith([levels](EncodeSettings& s) { s.levels = levels; })});
    }
    return cases;
}

// Lets GoogleTest print a case by its name in failure messages instead of a dump of the struct's
// bytes.
void PrintTo(const LosslessCase& test, std::ostream* out) {
    *out << test.name;
}

class LosslessRoundTrip : public ::testing::TestWithParam<LosslessCase> {};

// Encodes the source with encodePlanes, decodes the bytes with the project's own decoder, and
// requires the same number of planes, each with equal size, precision, signedness and samples.
TEST_P(LosslessRoundTrip, OurDecoderRestoresEverySample) {
    const LosslessCase& test = GetParam();
    const std::vector<Plane>& planes = source(test.source);
    EncodeResult encoded = encodePlanes(planes, test.settings);
    // Streaming failedCall names the encoder call that returned the bad status.
    ASSERT_EQ(encoded.status, JP2_OK) << encoded.failedCall;
    DecodeResult decoded = decodeImage(encoded.bytes);
    ASSERT_EQ(decoded.startStatus, JP2_OK);
    ASSERT_EQ(decoded.imageStatus, JP2_OK);
    // This is an assertion rather than an expectation because the loop below indexes
    // decoded.planes with the source's component count.
    ASSERT_EQ(decoded.planes.size(), planes.size());
    for (size_t c = 0; c < planes.size(); ++c) {
        EXPECT_EQ(decoded.planes[c].width, planes[c].width);
        EXPECT_EQ(decoded.planes[c].height, planes[c].height);
        EXPECT_EQ(decoded.planes[c].precision, planes[c].precision);
        EXPECT_EQ(decoded.planes[c].isSigned, planes[c].isSigned);
        // A peak difference of 0 means no sample differs, which is what a lossless encode
        // requires.
        EXPECT_EQ(comparePlanes(decoded.planes[c], planes[c]).peak, 0) << "component " << c;
    }
}

// Each test is named after its case, for example
// Cases/LosslessRoundTrip.OurDecoderRestoresEverySample/Grey8Levels7.
INSTANTIATE_TEST_SUITE_P(Cases, LosslessRoundTrip, ::testing::ValuesIn(losslessCases()),
                         [](const ::testing::TestParamInfo<LosslessCase>& info) { return info.param.name; });

// Default settings leave jp2 unset, so the output is compared with the markers named in the test
// at both the first four bytes and the last two.
TEST(EncodeOutput, CodestreamBeginsWithSocAndSiz) {
    EncodeResult encoded = encodePlanes(source("grey8"), {});
    ASSERT_EQ(encoded.status, JP2_OK);
    // Requiring at least four bytes also keeps the end() - 2 range inside the output.
    ASSERT_GE(encoded.bytes.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(encoded.bytes.begin(), encoded.bytes.begin() + 4),
              (std::vector<uint8_t>{0xFF, 0x4F, 0xFF, 0x51}));
    EXPECT_EQ(std::vector<uint8_t>(encoded.bytes.end() - 2, encoded.bytes.end()), (std::vector<uint8_t>{0xFF, 0xD9}));
}

TEST(EncodeOutput, Jp2FileBeginsWithSignatureBox) {
    EncodeSettings settings;
    settings.jp2 = true;
    EncodeResult encoded = encodePlanes(source("rgb8"), settings);
    ASSERT_EQ(encoded.status, JP2_OK);
    const std::vector<uint8_t> signature{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    ASSERT_GE(encoded.bytes.size(), signature.size());
    EXPECT_EQ(std::vector<uint8_t>(encoded.bytes.begin(), encoded.bytes.begin() + 12), signature);
}

struct RefusalCase {
    std::string name;
    std::string source;
    EncodeSettings settings;
    int32_t status;
};

std::vector<RefusalCase> refusalCases() {
    return {
        {"NoOutputCallback", "grey8", settingsWith([](EncodeSettings& s) { s.setOutputCallback = false; }),
         JP2_ERROR_NO_WRITE_CALLBACK},
        {"NoInputCallback", "grey8", settingsWith([](EncodeSettings& s) { s.setInputCallback = false; }),
         JP2_ERROR_NO_INPUT_CALLBACK},
        {"NoCallbacksAtAll", "grey8", settingsWith([](EncodeSettings& s) {
             // With both callbacks missing, the answer is the input callback's error, so that
             // check comes before the output one.
             s.setInputCallback = false;
             s.setOutputCallback = false;
         }),
         JP2_ERROR_NO_INPUT_CALLBACK},
        {"TargetBelowHeaders", "grey8", settingsWith([](EncodeSettings& s) {
             // Both target cases turn reversibility off before giving a byte target that their
             // names place below the header size.
             s.reversible = false;
             s.targetSize = 60;
         }),
         JP2_ERROR_TARGET_TOO_SMALL},
        {"TargetBelowHeadersOfManyTiles", "rgb8", settingsWith([](EncodeSettings& s) {
             s.reversible = false;
             // Small 32 by 32 tiles multiply the tile headers, which is what makes 1200 bytes too
             // small here.
             s.tileWidth = s.tileHeight = 32;
             s.targetSize = 1200;
         }),
         JP2_ERROR_TARGET_TOO_SMALL},
    };
}

void PrintTo(const RefusalCase& test, std::ostream* out) {
    *out << test.name;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// Each refusal must come from JP2_Compress_Image before the input callback has delivered a single
// line, so linesRead stays 0.
TEST_P(Refusal, ImageReturnsTheStatusBeforeReadingAnyLine) {
    const RefusalCase& test = GetParam();
    EncodeResult encoded = encodePlanes(source(test.source), test.settings);
    EXPECT_EQ(encoded.status, test.status);
    EXPECT_EQ(encoded.failedCall, "Image");
    EXPECT_EQ(encoded.linesRead, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusal, ::testing::ValuesIn(refusalCases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(EncodeRefusal, ColourWithTwoComponents) {
    // Copies the cached planes, because calling pop_back on the shared vector would change the
    // rgb8 source for every later test.
    std::vector<Plane> planes = source("rgb8");
    planes.pop_back();
    EncodeSettings settings;
    settings.colourSpace = JP2_ColourSpace_Colour;
    EncodeResult encoded = encodePlanes(planes, settings);
    EXPECT_EQ(encoded.status, JP2_ERROR_COMPONENT_COUNT);
    EXPECT_EQ(encoded.failedCall, "Image");
}

// An instance given no sizes or callbacks fails its first Image call. A second Image on the same
// handle is then refused as a bad handle, while End still accepts the handle and releases the
// instance.
TEST(EncodeRefusal, ImageTwiceIsRefused) {
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, nullptr, nullptr, nullptr, nullptr, 1), JP2_OK);
    EXPECT_NE(JP2_Compress_Image(handle), JP2_OK);
    EXPECT_EQ(JP2_Compress_Image(handle), JP2_ERROR_BAD_HANDLE);
    EXPECT_EQ(JP2_Compress_End(handle), JP2_OK);
}

TEST(EncodeFailure, EveryFailedAllocationIsReportedAndNothingLeaks) {
    // A single small cropped grey plane keeps the encode short, and with it the number of
    // allocations to fail one by one.
    const std::vector<Plane> planes = {crop(source("grey8").front(), 70, 50)};
    EncodeSettings settings;
    // 40-sample tiles and an irreversible encode with a 900-byte target bring tiling and
    // target-size handling into the counted allocations.
    settings.tileWidth = settings.tileHeight = 40;
    settings.reversible = false;
    settings.targetSize = 900;
    CountingMemory counting;
    // A first run with nothing failing counts every allocation the encode makes. The loop relies
    // on the same settings making the same allocations in the same order each time.
    ASSERT_EQ(encodePlanes(planes, settings, &counting).status, JP2_OK);
    const size_t allocations = counting.allocations;
    ASSERT_GT(allocations, 3u);
    // When allocation number `failing` fails, the encode must end with JP2_ERROR_OUT_OF_MEMORY. An
    // empty memory.live shows that every block taken before the failure was given back.
    for (size_t failing = 1; failing <= allocations; ++failing) {
        CountingMemory memory;
        memory.failAtAllocation = failing;
        EncodeResult encoded = encodePlanes(planes, settings, &memory);
        EXPECT_EQ(encoded.status, JP2_ERROR_OUT_OF_MEMORY) << "allocation " << failing;
        EXPECT_TRUE(memory.live.empty()) << "allocation " << failing;
    }
}

int32_t failingInput(void*, uint16_t, uint32_t y, uint32_t, uint32_t, void*) {
    return y == 30 ? -4242 : 0;
}

// Accepts and drops every block of output bytes by returning 0.
int32_t discardOutput(const void*, uint32_t, uint32_t, void*) {
    return 0;
}

// Image must hand the input callback's -4242 straight back instead of replacing it with a code of
// its own. End must still succeed after that failure.
TEST(EncodeFailure, InputCallbackResultIsReturnedUnchanged) {
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, nullptr, nullptr, nullptr, nullptr, 1), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Width, 64, -1, 0), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Height, 64, -1, 0), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_BitDepth, 8, -1, 0), JP2_OK);
    // Function pointers travel through the property value as intptr_t. Tile and component are -1,
    // the all-tiles and all-components index.
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_InputCallback, reinterpret_cast<intptr_t>(failingInput), -1, -1),
              JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_OutputCallback, reinterpret_cast<intptr_t>(discardOutput), -1, -1),
              JP2_OK);
    EXPECT_EQ(JP2_Compress_Image(handle), -4242);
    EXPECT_EQ(JP2_Compress_End(handle), JP2_OK);
}

}  // namespace
