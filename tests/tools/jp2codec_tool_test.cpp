// jp2codec decode writes what the decoder delivers into PGX, PGM and PPM files.
#include <gtest/gtest.h>

#include "conformance_cases.h"
#include "image_planes.h"
#include "jp2codec_fixture.h"

using namespace testsupport;
using jp2codectest::Jp2codecTool;

namespace {

// Paths to inputs of the conformance set.
std::string input(const std::string& file) {
    return conformanceInput(file);
}

std::vector<Plane> reference(const std::string& file) {
    return readReferenceImage(conformanceDirectory() + "/reference/" + file);
}

// Only the count, the size and a zero peak difference are compared; precision and signedness are
// not.
void expectSamePlanes(const std::vector<Plane>& actual, const std::vector<Plane>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t c = 0; c < actual.size(); ++c) {
        EXPECT_EQ(actual[c].width, expected[c].width);
        EXPECT_EQ(actual[c].height, expected[c].height);
        EXPECT_EQ(comparePlanes(actual[c], expected[c]).peak, 0) << "component " << c;
    }
}

TEST_F(Jp2codecTool, ColourImageToPpmEqualsItsReference) {
    ASSERT_EQ(run("decode " + input("a2_colr.j2c") + " " + out("a2.ppm")), 0);
    expectSamePlanes(readReferenceImage(out("a2.ppm")), reference("a2_colr.ppm"));
}

TEST_F(Jp2codecTool, GreyImageToPgmAndPgxEqualsItsReference) {
    ASSERT_EQ(run("decode " + input("a1_mono.j2c") + " " + out("a1.pgm")), 0);
    expectSamePlanes(readReferenceImage(out("a1.pgm")), reference("a1_mono.pgm"));
    ASSERT_EQ(run("decode " + input("p0_01.j2k") + " " + out("p01.pgx")), 0);
    // Output named p01.pgx is written as p01_0.pgx, one file per component.
    expectSamePlanes(readReferenceImage(out("p01_0.pgx")), reference("c1p0_01_0.pgx"));
}

TEST_F(Jp2codecTool, PgxInEitherByteOrderHoldsTheDecodedSamples) {
    // The expected planes come from the library's own decode rather than a reference file.
    DecodeResult decoded = decodeImage(readFile(input("file6.jp2")));
    ASSERT_EQ(decoded.imageStatus, 0);
    for (const char* order : {"little", "big"}) {
        SCOPED_TRACE(order);
        ASSERT_EQ(run("decode " + input("file6.jp2") + " " + out(std::string(order) + ".pgx") + " --byte-order " + order),
                  0);
        expectSamePlanes(readReferenceImage(out(std::string(order) + "_0.pgx")), decoded.planes);
    }
}

TEST_F(Jp2codecTool, ReductionAndZoomChangeTheWrittenSize) {
    ASSERT_EQ(run("decode " + input("p0_01.j2k") + " " + out("half.pgm") + " --reduce 2"), 0);
    std::vector<Plane> half = readReferenceImage(out("half.pgm"));
    Plane full = reference("c1p0_01_0.pgx").front();
    // --reduce 2 must halve each side, 128 to 64, so sample (x,y) equals full sample (2x,2y).
    ASSERT_EQ(half.front().width, 64u);
    ASSERT_EQ(half.front().height, 64u);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            ASSERT_EQ(half.front().samples[y * 64 + x], full.samples[2 * y * 128 + 2 * x]);
    ASSERT_EQ(run("decode " + input("p0_01.j2k") + " " + out("double.pgm") + " --zoom 2"), 0);
    std::vector<Plane> twice = readReferenceImage(out("double.pgm"));
    ASSERT_EQ(twice.front().width, 256u);
    // At zoom 2, output sample (5,3) must equal full sample (5/2, 3/2) = (2,1), which is
    // nearest-neighbour repetition.
    EXPECT_EQ(twice.front().samples[3 * 256 + 5], full.samples[1 * 128 + 2]);
}

TEST_F(Jp2codecTool, RefusalsSayWhatFailed) {
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // Usage errors such as a missing output exit with status 2, every other refusal with 1, and
    // each message only has to appear somewhere in the output.
    const Case cases[] = {
        {"decode " + input("a2_colr.j2c") + " " + out("x.pgm"), 1, ".pgm takes one component"},
        {"decode " + input("p0_08.j2k") + " " + out("x.pgm"), 1, "write .pgx"},
        {"decode " + input("p0_03.j2k") + " " + out("x.pgx"), 1, "status -35 (feature not supported)"},
        {"decode " + input("p0_01.j2k") + " " + out("x.pgx") + " --reduce 3", 1, "status -8"},
        {"decode " + input("p0_01.j2k") + " " + out("x.pgx") + " --zoom 64", 1, "status -40"},
        {"decode " + input("p0_01.j2k") + " " + out("x.tif"), 1, "must end in .pgx, .pgm or .ppm"},
        {"decode " + input("p0_01.j2k"), 2, "an input and an output file"},
        {"info /nonexistent.j2k", 1, "cannot open /nonexistent.j2k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string output;
        EXPECT_EQ(run(c.arguments, &output), c.status);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

}  // namespace
