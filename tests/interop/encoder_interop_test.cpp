// Files our encoder writes, decoded by OpenJPEG's and Grok's decoders (run as
// black boxes) and by ours: lossless files give back the source exactly,
// sampled components included; lossy files stay within their target size,
// decode to the same pixels in all three decoders and open in ImageMagick.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "conformance_cases.h"
#include "image_encoding.h"
#include "image_planes.h"
#include "sample_images.h"

using namespace testsupport;

namespace {

// One directory per process, shared by every test in the binary. The function-local static creates
// it on the first call and returns the same path afterwards.
std::filesystem::path workFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("corvane-encoder-interop-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Registered through kWorkFolder during static initialisation, so gtest calls TearDown once after
// all tests and removes the shared folder with every file the cases wrote.
class WorkFolder : public ::testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(workFolder()); }
};
const auto* const kWorkFolder = ::testing::AddGlobalTestEnvironment(new WorkFolder);

// Each source is built once and cached. The returned reference stays valid because std::map never
// moves existing nodes when another is inserted. Named PNG images are cropped to fixed sizes, and
// unknown names are passed to derivedImage.
const std::vector<Plane>& source(const std::string& name) {
    static std::map<std::string, std::vector<Plane>> sources;
    auto found = sources.find(name);
    if (found != sources.end()) return found->second;
    std::vector<Plane> planes;
    if (name == "kodak") {
        planes = readPng(sharedImage("kodak.png"));
    } else if (name == "wood") {
        planes = readPng(sharedImage("wood.png"));
        for (Plane& plane : planes) plane = crop(plane, 768, 640);
    } else if (name == "coffee") {
        planes = readPng(sharedImage("coffee.png"));
        for (Plane& plane : planes) plane = crop(plane, 333, 251);
    } else if (name == "sampled") {
        // Full-size luminance, chrominance halved across, and a fourth plane
        // halved both ways: sampling factors 1, 2 and (2, 2).
        std::vector<Plane> colour = derivedImage("rgb8");
        planes.push_back(colour[0]);
        // c runs 1..3 and colour[c % 3] picks planes 1, 2 and then 0, so the fourth plane reuses
        // the first colour plane, subsampled both ways.
        for (int c = 1; c < 4; ++c) {
            const Plane& from = colour[c % 3];
            const uint32_t yStep = c == 3 ? 2 : 1;
            Plane plane = from;
            // Rounds up to cover a trailing odd column: width 5 gives (5+1)/2 = 3, taken from x =
            // 0, 2, 4. Height 7 with yStep 2 gives 4 rows, taken from y = 0, 2, 4, 6.
            plane.width = (from.width + 1) / 2;
            plane.height = (from.height + yStep - 1) / yStep;
            plane.samples.clear();
            for (uint32_t y = 0; y < from.height; y += yStep)
                for (uint32_t x = 0; x < from.width; x += 2) plane.samples.push_back(from.samples[size_t{y} * from.width + x]);
            planes.push_back(plane);
        }
    } else {
        planes = derivedImage(name);
    }
    return sources.emplace(name, planes).first->second;
}

std::vector<Plane> peerDecode(const std::string& tool, const std::string& file, const std::string& stem) {
    int status;
    // Both peers are run single-threaded, opj_decompress with -threads 1 and grk_decompress with
    // -H 1.
    const std::string threads = tool == "opj_decompress" ? " -threads 1" : " -H 1";
    // The peers write one PGX per component, named stem_0.pgx, stem_1.pgx and so on. The loop
    // below collects consecutive indices until the first one is missing, so a failed decode yields
    // fewer planes, and the caller's size assertion catches that.
    std::string log = runCommand(tool + threads + " -i '" + file + "' -o '" + stem + ".pgx' 2>&1", &status);
    EXPECT_EQ(status, 0) << log;
    std::vector<Plane> planes;
    for (int c = 0; std::filesystem::exists(stem + "_" + std::to_string(c) + ".pgx"); ++c)
        planes.push_back(readReferenceImage(stem + "_" + std::to_string(c) + ".pgx").front());
    return planes;
}

struct LosslessCase {
    std::string name;
    std::string source;
    EncodeSettings settings;
    bool ourDecoderToo = true;  // ours refuses sampled components
    // grk_decompress refuses a tile origin below the image origin's row even
    // in files opj_compress writes, and decodes ours with one wrongly.
    bool grokToo = true;
};

// Each case pairs a source name for source() with encoder settings. Brace-initialised entries keep
// ourDecoderToo and grokToo true unless they are listed explicitly.
std::vector<LosslessCase> losslessCases() {
    std::vector<LosslessCase> cases = {
        {"Grey8", "grey8", {}},
        {"Rgb8", "rgb8", {}},
        {"Coffee", "coffee", {}},
        {"Grey12", "grey12", {}},
        {"Grey16", "grey16", {}},
        {"Signed12", "signed12", {}},
        {"Rgb8Jp2", "rgb8", settingsWith([](EncodeSettings& s) { s.jp2 = true; })},
        {"Rgb8TilesOffsets", "rgb8", settingsWith([](EncodeSettings& s) {
             s.imageOffsetX = 21;
             s.imageOffsetY = 9;
             s.tileOffsetX = 4;
             s.tileOffsetY = 2;
             s.tileWidth = 90;
             s.tileHeight = 64;
         }),
         true, false},
        {"Grey8PrecinctsSopEph", "grey8", settingsWith([](EncodeSettings& s) {
             s.precincts = {{3, 3}, {4, 4}, {5, 5}};
             s.markers = 3;
         })},
        {"Grey8TerminateEachPass", "grey8", settingsWith([](EncodeSettings& s) {
             s.blockStyle = JP2_BlockStyle_TerminateEachPass | JP2_BlockStyle_Reset;
         })},
        {"Grey16AllStyles", "grey16", settingsWith([](EncodeSettings& s) {
             s.blockStyle = JP2_BlockStyle_Reset | JP2_BlockStyle_TerminateEachPass |
                            JP2_BlockStyle_VerticallyCausal | JP2_BlockStyle_SegmentationSymbols;
             s.blockWidth = 32;
             s.blockHeight = 16;
         })},
        {"Grey8NoLevels", "grey8", settingsWith([](EncodeSettings& s) { s.levels = 0; })},
        {"Grey8EightLevels", "grey8", settingsWith([](EncodeSettings& s) { s.levels = 8; })},
        {"Grey8RegionOfInterest", "grey8", settingsWith([](EncodeSettings& s) {
             s.roi[0] = 100;
             s.roi[1] = 100;
             s.roi[2] = 500;
             s.roi[3] = 300;
         })},
        {"SampledComponents", "sampled", settingsWith([](EncodeSettings& s) { s.colourSpace = JP2_ColourSpace_Grey; }), false},
        {"SampledComponentsTilesRpcl", "sampled", settingsWith([](EncodeSettings& s) {
             s.colourSpace = JP2_ColourSpace_Grey;
             s.tileWidth = 64;
             s.tileHeight = 64;
             s.imageOffsetX = 4;
             s.imageOffsetY = 6;
             s.progression = 2;
             s.precincts = {{4, 4}, {5, 5}};
         }),
         false},
        {"KodakFull", "kodak", {}},
    };
    // Each index 0–4 becomes both the progression value and the name taken from this list, giving
    // Rgb8LrcpPrecinctsTiles through Rgb8CprlPrecinctsTiles.
    const char* orders[] = {"Lrcp", "Rlcp", "Rpcl", "Pcrl", "Cprl"};
    for (int order = 0; order < 5; ++order) {
        cases.push_back({std::string("Rgb8") + orders[order] + "PrecinctsTiles", "rgb8",
                         settingsWith([order](EncodeSettings& s) {
                             s.progression = order;
                             s.tileWidth = 128;
                             s.tileHeight = 96;
                             s.precincts = {{4, 4}, {5, 5}};
                         })});
    }
    return cases;
}

// Lets gtest print a failing parameter by its case name rather than as raw bytes.
void PrintTo(const LosslessCase& test, std::ostream* out) {
    *out << test.name;
}

class EncoderLossless : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(EncoderLossless, PeersDecodeTheSourceExactly) {
    const LosslessCase& test = GetParam();
    const std::vector<Plane>& planes = source(test.source);
    EncodeResult encoded = encodePlanes(planes, test.settings);
    ASSERT_EQ(encoded.status, JP2_OK) << encoded.failedCall;
    // Case names are unique, so each case gets its own files in the shared folder.
    const std::string stem = (workFolder() / test.name).string();
    const std::string file = stem + (test.settings.jp2 ? ".jp2" : ".j2k");
    writeFile(file, encoded.bytes);
    for (const std::string tool : {"opj_decompress", "grk_decompress"}) {
        // Only Grok can be skipped, and OpenJPEG always decodes.
        if (tool == "grk_decompress" && !test.grokToo) continue;
        SCOPED_TRACE(tool);
        std::vector<Plane> decoded = peerDecode(tool, file, stem + "-" + tool);
        ASSERT_EQ(decoded.size(), planes.size());
        for (size_t c = 0; c < planes.size(); ++c) {
            ASSERT_EQ(decoded[c].width, planes[c].width) << "component " << c;
            ASSERT_EQ(decoded[c].height, planes[c].height) << "component " << c;
            // A peak difference of 0 means every sample matches the source.
            EXPECT_EQ(comparePlanes(decoded[c], planes[c]).peak, 0) << "component " << c;
        }
    }
    // Sampled-component cases stop here, because our decoder refuses them.
    if (!test.ourDecoderToo) return;
    DecodeResult ours = decodeImage(encoded.bytes);
    ASSERT_EQ(ours.imageStatus, JP2_OK);
    for (size_t c = 0; c < planes.size(); ++c) EXPECT_EQ(comparePlanes(ours.planes[c], planes[c]).peak, 0);
}

// The generator uses the case name as the test name, so names must stay unique and be valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, EncoderLossless, ::testing::ValuesIn(losslessCases()),
                         [](const ::testing::TestParamInfo<LosslessCase>& info) { return info.param.name; });

struct LossyCase {
    std::string name;
    std::string source;
    uint32_t ratio;
    EncodeSettings settings;
};

std::vector<LossyCase> lossyCases() {
    std::vector<LossyCase> cases;
    for (uint32_t ratio : {10u, 20u, 50u}) {
        const std::string suffix = "Ratio" + std::to_string(ratio);
        // Every lossy case sets reversible = false. Each of the three ratios produces four cases,
        // twelve in all.
        cases.push_back({"Rgb8" + suffix, "rgb8", ratio, settingsWith([](EncodeSettings& s) { s.reversible = false; })});
        cases.push_back({"Wood" + suffix + "Jp2", "wood", ratio, settingsWith([](EncodeSettings& s) {
                             s.reversible = false;
                             s.jp2 = true;
                         })});
        cases.push_back({"Rgb8TilesMarkers" + suffix, "rgb8", ratio, settingsWith([](EncodeSettings& s) {
                             s.reversible = false;
                             s.tileWidth = 160;
                             s.tileHeight = 128;
                             s.markers = 3;
                         })});
        cases.push_back({"Grey12Derived" + suffix, "grey12", ratio, settingsWith([](EncodeSettings& s) {
                             s.reversible = false;
                             s.quantStyle = JP2_QuantStyle_ScalarDerived;
                         })});
    }
    return cases;
}

uint64_t rawBytes(const std::vector<Plane>& planes) {
    uint64_t bytes = 0;
    // Bytes per sample are rounded up to whole bytes: precision 8 gives 1 and precision 12 gives
    // (12+7)/8 = 2. A 768×640 three-plane 8-bit image counts 1,474,560 bytes.
    for (const Plane& plane : planes) bytes += uint64_t{plane.width} * plane.height * ((plane.precision + 7) / 8);
    return bytes;
}

void PrintTo(const LossyCase& test, std::ostream* out) {
    *out << test.name;
}

class EncoderLossy : public ::testing::TestWithParam<LossyCase> {};

TEST_P(EncoderLossy, FitsTheTargetAndDecodesAlikeEverywhere) {
    const LossyCase& test = GetParam();
    const std::vector<Plane>& planes = source(test.source);
    EncodeSettings settings = test.settings;
    // For example, a raw size of 1,474,560 at ratio 20 gives a target of 73,728 bytes, and the
    // check below then requires at least 58,982.
    settings.targetSize = rawBytes(planes) / test.ratio;
    EncodeResult encoded = encodePlanes(planes, settings);
    ASSERT_EQ(encoded.status, JP2_OK) << encoded.failedCall;
    EXPECT_LE(encoded.bytes.size(), settings.targetSize);
    // Blocks whose next step does not fit stop taking passes, and what the
    // last tile leaves is not used: a tight, tiled target is not filled to the byte.
    EXPECT_GE(encoded.bytes.size(), settings.targetSize * 8 / 10);
    const std::string stem = (workFolder() / test.name).string();
    const std::string file = stem + (settings.jp2 ? ".jp2" : ".j2k");
    writeFile(file, encoded.bytes);

    // Our decode runs first because the peers are compared with it, not with the source. Lossy
    // output differs from the source by design.
    DecodeResult ours = decodeImage(encoded.bytes);
    ASSERT_EQ(ours.imageStatus, JP2_OK);
    for (const std::string tool : {"opj_decompress", "grk_decompress"}) {
        SCOPED_TRACE(tool);
        std::vector<Plane> decoded = peerDecode(tool, file, stem + "-" + tool);
        ASSERT_EQ(decoded.size(), planes.size());
        for (size_t c = 0; c < planes.size(); ++c)
            EXPECT_LE(comparePlanes(decoded[c], ours.planes[c]).peak, 2) << "component " << c;
    }
    // PSNR is measured over all planes against the source and stored as a test property in gtest's
    // XML report.
    const double quality = psnr(planes, ours.planes);
    EXPECT_GT(quality, 22.0);
    RecordProperty("psnr", std::to_string(quality));

    int status;
    // Checks only that ImageMagick's convert exits with 0 and writes a PNG, not what the pixels
    // are.
    const std::string log =
        runCommand("/usr/bin/convert '" + file + "' '" + stem + "-imagemagick.png' 2>&1", &status);
    EXPECT_EQ(status, 0) << log;
    EXPECT_TRUE(std::filesystem::exists(stem + "-imagemagick.png"));
}

INSTANTIATE_TEST_SUITE_P(Cases, EncoderLossy, ::testing::ValuesIn(lossyCases()),
                         [](const ::testing::TestParamInfo<LossyCase>& info) { return info.param.name; });

}  // namespace
