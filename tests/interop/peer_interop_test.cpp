// Files written by peer encoders (OpenJPEG's and Grok's, run as black boxes)
// across the supported subset decode as the peer's own decoder decodes them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "conformance_cases.h"
#include "image_planes.h"
#include "jp2_codec.h"
#include "sample_images.h"

using namespace testsupport;

namespace {

// Refused: the image is refused as malformed, as a stream that breaks the
// codestream's own rules must be.
enum class Expectation { Lossless, Irreversible, TruncatedReversible, Refused };

// name serves as the test name and as the stem of every file the case writes. options is appended
// unquoted to the encoder command, so it may carry several flags. restoreTilePartOrders applies
// the patch below before decoding.
struct InteropCase {
    std::string name;
    std::string source;   // one of the derived sources below
    std::string encoder;  // opj_compress or grk_compress
    std::string options;
    Expectation expectation;
    bool restoreTilePartOrders = false;
};

// Grok repeats its main-header progression changes in the first tile-part header
// with every order written as 0 (LRCP), while its packets follow the main
// header's orders. A tile-part's changes come first, so the copy is given the
// main header's orders back, which makes the stream say what it holds.
void restoreTilePartProgressionOrders(std::vector<uint8_t>& stream) {
    // Reads a big-endian 16-bit value. .at() throws std::out_of_range if a walk runs off the end
    // of the stream.
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(stream.at(at) << 8 | stream.at(at + 1)); };
    std::vector<uint8_t> orders;
    // Starts after the 2-byte SOC marker and walks main-header segments until SOT (0xFF90). A
    // segment's length counts itself but not its 2-byte marker, hence the step of 2 + length.
    size_t at = 2;
    while (u16(at) != 0xFF90) {
        uint32_t length = u16(at + 2);
        if (u16(at) == 0xFF5F)
            for (size_t entry = at + 4; entry + 7 <= at + 2 + length; entry += 7) orders.push_back(stream[entry + 6]);
        at += 2 + length;
    }
    // Adding 12 skips the whole SOT segment. The walk then covers only the first tile-part header,
    // up to SOD (0xFF93).
    for (at += 12; u16(at) != 0xFF93; at += 2 + u16(at + 2)) {
        if (u16(at) != 0xFF5F) continue;
        size_t index = 0;
        // Main-header orders are copied in sequence onto the tile-part entries, stopping at
        // whichever list is shorter. Main orders RPCL and PCRL turn the two zero bytes into those
        // two orders.
        for (size_t entry = at + 4; entry + 7 <= at + 2 + u16(at + 2) && index < orders.size(); entry += 7)
            stream[entry + 6] = orders[index++];
    }
}

class PeerInterop : public ::testing::TestWithParam<InteropCase> {
public:
    // Builds every source once per suite and writes it in the format the peer encoders read. Each
    // file is named after its source key, which sourceFile relies on.
    static void SetUpTestSuite() {
        folder_ = std::filesystem::temp_directory_path() / ("corvane-interop-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        Plane grey = crop(readPng(sharedImage("camera.png")).front(), 301, 219);
        std::vector<Plane> colour = readPng(sharedImage("astronaut.png"));
        for (Plane& plane : colour) plane = crop(plane, 277, 203);
        // Uncropped copies serve the cases that need a larger image, such as nine resolutions or
        // long packet headers.
        Plane greyFull = readPng(sharedImage("camera.png")).front();
        std::vector<Plane> colourFull = readPng(sharedImage("astronaut.png"));

        sources_["grey8"] = {grey};
        sources_["grey8full"] = {greyFull};
        sources_["rgb8"] = colour;
        sources_["rgb8full"] = colourFull;
        Plane grey12 = grey, grey16 = grey, signed12 = grey;
        for (size_t i = 0; i < grey.samples.size(); ++i) {
            // Spreads 8-bit values over 12, 16 and signed 12 bits. For 255, grey12 is at most
            // 255*16+15 = 4095 and grey16 is 65535. For 0 and 255, signed12 is -2048 and 2032. The
            // i % 16 term keeps the low bits from all being zero.
            grey12.samples[i] = grey.samples[i] * 16 + static_cast<int32_t>(i % 16);
            grey16.samples[i] = grey.samples[i] * 257;
            signed12.samples[i] = grey.samples[i] * 16 - 2048;
        }
        grey12.precision = 12;
        grey16.precision = 16;
        signed12.precision = 12;
        signed12.isSigned = true;
        sources_["grey12"] = {grey12};
        sources_["grey16"] = {grey16};
        sources_["signed12"] = {signed12};
        std::vector<Plane> colour12 = colour;
        for (Plane& plane : colour12) {
            // 255 becomes 4085, so every value fits in 12 bits.
            for (int32_t& sample : plane.samples) sample = sample * 16 + 5;
            plane.precision = 12;
        }
        sources_["rgb12"] = colour12;

        // 8-bit images and rgb12 go out as PNM, and the 12- and 16-bit greys and signed12 go out
        // as PGX. sourceFile finds them by extension.
        writePnm(path("grey8.pgm"), sources_["grey8"]);
        writePnm(path("grey8full.pgm"), sources_["grey8full"]);
        writePnm(path("rgb8.ppm"), sources_["rgb8"]);
        writePnm(path("rgb8full.ppm"), sources_["rgb8full"]);
        writePnm(path("rgb12.ppm"), sources_["rgb12"]);
        writePgx(path("grey12.pgx"), grey12);
        writePgx(path("grey16.pgx"), grey16);
        writePgx(path("signed12.pgx"), signed12);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

protected:
    static std::string path(const std::string& file) { return (folder_ / file).string(); }
    // Tries the extensions in order. An unknown source throws, and gtest reports that as a failure
    // of the case.
    static std::string sourceFile(const std::string& source) {
        for (const char* extension : {".pgm", ".ppm", ".pgx"}) {
            if (std::filesystem::exists(folder_ / (source + extension))) return path(source + extension);
        }
        throw std::runtime_error("no source " + source);
    }

    static std::filesystem::path folder_;
    static std::map<std::string, std::vector<Plane>> sources_;
};

std::filesystem::path PeerInterop::folder_;
std::map<std::string, std::vector<Plane>> PeerInterop::sources_;

// Always decodes with opj_decompress, including Grok-encoded files, and collects stem_0.pgx,
// stem_1.pgx and so on until the first missing index.
std::vector<Plane> peerDecodePlanes(const std::string& codestream, const std::string& stem) {
    int status;
    std::string output = runCommand("opj_decompress -i '" + codestream + "' -o '" + stem + ".pgx' 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
    std::vector<Plane> planes;
    for (int c = 0; std::filesystem::exists(stem + "_" + std::to_string(c) + ".pgx"); ++c)
        planes.push_back(readReferenceImage(stem + "_" + std::to_string(c) + ".pgx").front());
    return planes;
}

TEST_P(PeerInterop, DecodesAsThePeerDoes) {
    const InteropCase& c = GetParam();
    std::string stem = path(c.name);
    std::string codestream = stem + ".j2k";
    int status;
    std::string log = runCommand(c.encoder + " -i '" + sourceFile(c.source) + "' -o '" + codestream + "' " + c.options +
                                     " 2>&1",
                                 &status);
    ASSERT_EQ(status, 0) << log;
    // The patched bytes replace the file on disk, so the peer decoder below reads the patched
    // stream as well.
    if (c.restoreTilePartOrders) {
        std::vector<uint8_t> bytes = readFile(codestream);
        restoreTilePartProgressionOrders(bytes);
        std::ofstream(codestream, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }

    DecodeResult ours = decodeImage(readFile(codestream));
    // Starting must succeed even for Refused cases, so refusal has to come from decoding the
    // image.
    ASSERT_EQ(ours.startStatus, 0);
    if (c.expectation == Expectation::Refused) {
        EXPECT_EQ(ours.imageStatus, JP2_ERROR_MALFORMED);
        return;
    }
    ASSERT_EQ(ours.imageStatus, 0);
    std::vector<Plane> theirs = peerDecodePlanes(codestream, stem + "-peer");
    // The entry exists because sourceFile found this source's file, and SetUpTestSuite wrote each
    // file from this map.
    const std::vector<Plane>& source = sources_[c.source];
    ASSERT_EQ(ours.planes.size(), theirs.size());
    for (size_t p = 0; p < theirs.size(); ++p) {
        SCOPED_TRACE("component " + std::to_string(p));
        ASSERT_EQ(ours.planes[p].width, theirs[p].width);
        ASSERT_EQ(ours.planes[p].height, theirs[p].height);
        PlaneDifference difference = comparePlanes(ours.planes[p], theirs[p]);
        // Lossless requires an exact match with the peer and, for unsigned sources, with the
        // source too.
        if (c.expectation == Expectation::Lossless) {
            EXPECT_EQ(difference.peak, 0);
            // The peer's PGX reader takes a signed depth of 12 for 11 bits, so only
            // unsigned sources arrive in the codestream unchanged.
            if (!source[p].isSigned) {
                EXPECT_EQ(comparePlanes(ours.planes[p], source[p]).peak, 0);
            }
        } else if (c.expectation == Expectation::Irreversible) {
            // Two float 9/7 decoders may round a few units of 65536 apart on 16-bit data.
            int64_t tolerance = std::max<int64_t>(2, int64_t{1} << (theirs[p].precision > 14 ? theirs[p].precision - 14 : 0));
            EXPECT_LE(difference.peak, tolerance);
        }
    }
    if (c.expectation == Expectation::TruncatedReversible) {
        // Truncated reversible streams are judged by quality alone. Our PSNR against the source
        // may trail the peer's by at most 0.3 dB, with no per-sample check.
        EXPECT_GE(psnr(source, ours.planes), psnr(source, theirs) - 0.3);
    }
}

// Case names must be unique, because they name both files and tests. Cases with true in the last
// field are POC streams from grk_compress that get their tile-part orders restored.
const InteropCase kCases[] = {
    {"opj_grey_lossless", "grey8", "opj_compress", "", Expectation::Lossless},
    {"opj_rgb_lossless", "rgb8", "opj_compress", "", Expectation::Lossless},
    {"opj_rgb_irreversible", "rgb8", "opj_compress", "-I -r 20", Expectation::Irreversible},
    {"opj_grey_rlcp_small_blocks", "grey8", "opj_compress", "-p RLCP -n 4 -b 16,16", Expectation::Lossless},
    {"opj_rgb_rpcl_precincts_tiles", "rgb8", "opj_compress", "-p RPCL -c [64,64],[32,32] -t 100,90",
     Expectation::Lossless},
    {"opj_rgb_pcrl_offsets_markers", "rgb8", "opj_compress", "-p PCRL -t 128,64 -d 5,3 -T 2,1 -SOP -EPH",
     Expectation::Lossless},
    {"opj_rgb_cprl_layers_irreversible", "rgb8", "opj_compress", "-p CPRL -c [32,32] -r 40,20,10 -I",
     Expectation::Irreversible},
    {"opj_grey_no_levels", "grey8", "opj_compress", "-n 1", Expectation::Lossless},
    {"opj_grey_no_levels_irreversible", "grey8", "opj_compress", "-n 1 -I -r 8", Expectation::Irreversible},
    {"opj_grey_eight_levels", "grey8full", "opj_compress", "-n 9", Expectation::Lossless},
    {"opj_grey_every_mode_switch", "grey8", "opj_compress", "-M 63", Expectation::Lossless},
    {"opj_grey_mode_switches_layers", "grey8", "opj_compress", "-M 61 -I -r 30,10,5", Expectation::Irreversible},
    // A length per pass makes packet headers longer than the reader's first fetch.
    {"opj_rgb_terminate_each_pass", "rgb8full", "opj_compress", "-M 4", Expectation::Lossless},
    {"opj_rgb_terminate_each_pass_segmentation_symbols", "rgb8full", "opj_compress", "-M 36",
     Expectation::Lossless},
    {"opj_rgb_tile_parts", "rgb8", "opj_compress", "-TP R -p RLCP -t 64,64", Expectation::Lossless},
    {"opj_grey_roi", "grey8", "opj_compress", "-ROI c=0,U=5", Expectation::Lossless},
    {"opj_grey_roi_irreversible", "grey8", "opj_compress", "-ROI c=0,U=5 -I -r 10", Expectation::Irreversible},
    {"opj_grey12_lossless", "grey12", "opj_compress", "", Expectation::Lossless},
    {"opj_grey16_lossless", "grey16", "opj_compress", "", Expectation::Lossless},
    {"opj_signed12_lossless", "signed12", "opj_compress", "", Expectation::Lossless},
    {"opj_signed12_irreversible", "signed12", "opj_compress", "-I -r 12", Expectation::Irreversible},
    {"opj_rgb12_lossless", "rgb12", "opj_compress", "-t 128,128", Expectation::Lossless},
    {"opj_grey12_irreversible", "grey12", "opj_compress", "-I -r 10 -b 32,32", Expectation::Irreversible},
    {"opj_rgb_truncated_reversible", "rgb8", "opj_compress", "-r 30", Expectation::TruncatedReversible},
    {"opj_grey_truncated_reversible_layers", "grey8", "opj_compress", "-r 50,20,5 -p LRCP",
     Expectation::TruncatedReversible},
    {"grk_rgb_lossless", "rgb8", "grk_compress", "", Expectation::Lossless},
    {"grk_rgb_irreversible", "rgb8", "grk_compress", "-I -r 20", Expectation::Irreversible},
    {"grk_rgb_cprl_markers_tiles", "rgb8", "grk_compress", "-p CPRL -S -E -t 64,64", Expectation::Lossless},
    {"grk_grey_tile_parts_precincts", "grey8", "grk_compress", "-u R -t 128,100 -c [32,32],[16,16]",
     Expectation::Lossless},
    {"grk_grey_mode_switches", "grey8", "grk_compress", "-M 62 -b 32,16", Expectation::Lossless},
    {"grk_grey16_irreversible_layers", "grey16", "grk_compress", "-I -r 30,15,5", Expectation::Irreversible},
    // Grok writes the region shift into RGN and into the zero bit-planes but
    // codes the coefficients unscaled: a valid stream when every coefficient
    // lies below 2^shift, one that no region decoding can undo when not.
    {"grk_grey_roi_shift_above_every_coefficient", "grey8", "grk_compress", "-R c=0,U=20", Expectation::Lossless},
    {"grk_grey_roi_shift_below_the_coefficients", "grey8", "grk_compress", "-R c=0,U=5", Expectation::Refused},
    {"grk_grey_roi_shift_of_one", "grey8", "grk_compress", "-R c=0,U=1", Expectation::Refused},
    {"grk_rgb_poc", "rgb8", "grk_compress", "-P T0=0,0,1,4,3,RPCL/T0=0,0,1,6,3,PCRL", Expectation::Lossless, true},
    {"grk_rgb_poc_layers", "rgb8", "grk_compress", "-P T0=0,0,2,3,2,CPRL/T0=0,0,3,6,3,LRCP -r 20,10,1",
     Expectation::TruncatedReversible, true},
};

// Test names come from the case names in kCases.
INSTANTIATE_TEST_SUITE_P(Peers, PeerInterop, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InteropCase>& info) { return info.param.name; });

}  // namespace
