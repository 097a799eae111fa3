// Documents through the host's own formats: every sample kept exactly with
// its maximum (PNM maxval, PGX depth, PNG scaled with sBIT), PGX sets of
// planes, signed planes moved up, planes a format cannot hold dropped with a
// warning, and low-depth PNG files read at the full 8-bit range.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document_files.h"

namespace {

using namespace plughost;
namespace fs = std::filesystem;

// A warning sink for tests that do not look at warnings.
const Warn kIgnore = [](const std::string&) {};

class ImageFormats : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder, named from the process id and the test's name. TearDown
        // removes it.
        folder_ = fs::temp_directory_path() / ("image_formats_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string file(const std::string& name) const { return (folder_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }

    fs::path folder_;
};

// A document whose sample (plane, x, y) is a fixed pattern within 0..maximum.
Document patterned(uint32_t width, uint32_t height, ColourModel colour, int bits, std::size_t planes,
                   uint32_t maximum) {
    Document document(width, height, colour, bits, planes, maximum);
    for (std::size_t p = 0; p < planes; ++p) {
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // The pattern reaches every value from 0 to maximum for small maxima. For example,
                // with maximum 3, x=1, y=0 and p=0 the sample is 37 % 4 = 1.
                document.setSample(p, x, y, static_cast<uint32_t>((x * 37 + y * 101 + p * 53) % (maximum + 1)));
            }
        }
    }
    return document;
}

// Compares only the first `planes` planes, so a document can be checked against a copy that
// dropped its later planes.
void expectSameSamples(const Document& a, const Document& b, std::size_t planes) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    ASSERT_EQ(a.maximum(), b.maximum());
    for (std::size_t p = 0; p < planes; ++p) {
        for (uint32_t y = 0; y < a.height(); ++y) {
            for (uint32_t x = 0; x < a.width(); ++x) {
                ASSERT_EQ(a.sample(p, x, y), b.sample(p, x, y)) << p << " " << x << " " << y;
            }
        }
    }
}

struct RoundTrip {
    const char* name;
    const char* extension;
    ColourModel colour;
    std::size_t planes;
    uint32_t maximum;
};

class DocumentRoundTrip : public ImageFormats, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(DocumentRoundTrip, KeepsEverySampleAndTheMaximum) {
    const RoundTrip& c = GetParam();
    // Maxima above 255 are declared as 16-bit documents.
    Document document = patterned(7, 5, c.colour, c.maximum > 255 ? 16 : 8, c.planes, c.maximum);
    std::string path = file(std::string("out.") + c.extension);
    writeImageFile(document, path, kIgnore);
    // PGX writes one file per plane with _0, _1 and so on added to the name. Reading the first of
    // them brings in the whole set.
    std::string readPath = std::string(c.extension) == "pgx" ? file("out_0.pgx") : path;
    Document back = readImageFile(readPath);
    EXPECT_EQ(back.planeCount(), c.planes);
    EXPECT_EQ(back.colour(), c.colour);
    expectSameSamples(document, back, c.planes);
}

// Maxima such as 3, 1000, 4095 and 32767 do not fill 8 or 16 bits. They check that the maximum
// survives and is not widened.
INSTANTIATE_TEST_SUITE_P(
    Formats, DocumentRoundTrip,
    ::testing::Values(RoundTrip{"pgm8", "pgm", ColourModel::Grey, 1, 255}, RoundTrip{"ppm8", "ppm", ColourModel::Rgb, 3, 255},
                      RoundTrip{"pgm2", "pgm", ColourModel::Grey, 1, 3}, RoundTrip{"pgm12", "pgm", ColourModel::Grey, 1, 4095},
                      RoundTrip{"ppm16", "ppm", ColourModel::Rgb, 3, 65535},
                      RoundTrip{"ppm1000", "ppm", ColourModel::Rgb, 3, 1000},
                      RoundTrip{"pgx4", "pgx", ColourModel::Grey, 1, 15}, RoundTrip{"pgx8", "pgx", ColourModel::Rgb, 4, 255},
                      RoundTrip{"pgx12", "pgx", ColourModel::Grey, 2, 4095},
                      RoundTrip{"pgx16", "pgx", ColourModel::Rgb, 3, 65535},
                      RoundTrip{"png8", "png", ColourModel::Rgb, 4, 255}, RoundTrip{"png12", "png", ColourModel::Grey, 1, 4095},
                      RoundTrip{"png16", "png", ColourModel::Rgb, 3, 65535},
                      RoundTrip{"png15", "png", ColourModel::Grey, 2, 32767}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST_F(ImageFormats, SignedPgxPlanesMoveUpByHalfTheirRange) {
    // Plane 0 is signed, 12 bits, high byte first; plane 1 is unsigned, 12 bits, low byte first.
    // Plane 0 reads -2048 and 2047, which become 0 and 4095. Plane 1's bytes 01 00 and FF 0F read
    // 1 and 4095 directly.
    write("s_0.pgx", std::string("PG ML -12 2 1\n") + std::string("\xF8\x00\x07\xFF", 4));
    write("s_1.pgx", std::string("PG LM +12 2 1\n") + std::string("\x01\x00\xFF\x0F", 4));
    // Opening s_0.pgx brings in s_1.pgx as the second plane.
    Document document = readImageFile(file("s_0.pgx"));
    ASSERT_EQ(document.planeCount(), 2u);
    EXPECT_EQ(document.maximum(), 4095u);
    EXPECT_EQ(document.sample(0, 0, 0), 0u);
    EXPECT_EQ(document.sample(0, 1, 0), 4095u);
    EXPECT_EQ(document.sample(1, 0, 0), 1u);
    EXPECT_EQ(document.sample(1, 1, 0), 4095u);
}

TEST_F(ImageFormats, PgxPlanesOfAnotherSizeOrDepthAreRefused) {
    write("d_0.pgx", std::string("PG ML +8 2 1\n") + std::string("\x01\x02", 2));
    write("d_1.pgx", std::string("PG ML +8 1 1\n") + std::string("\x01", 1));
    // The two planes differ in width, so the set is refused.
    EXPECT_THROW(readImageFile(file("d_0.pgx")), imagefiles::ImageFileError);
    // A 20-bit depth is refused as well.
    write("w_0.pgx", std::string("PG ML +20 1 1\n") + std::string("\x00\x00\x00\x01", 4));
    EXPECT_THROW(readImageFile(file("w_0.pgx")), imagefiles::ImageFileError);
}

TEST_F(ImageFormats, PlanesAFormatCannotHoldAreDroppedWithAWarning) {
    struct Case {
        const char* name;
        std::size_t planes;
        std::size_t kept;
        const char* warning;
    } cases[] = {{"out.ppm", 5, 3, "2 dropped"}, {"out.png", 5, 4, "1 dropped"}, {"out.png", 4, 4, nullptr}};
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        Document document = patterned(2, 2, ColourModel::Rgb, 8, c.planes, 255);
        writeImageFile(document, file(c.name), [&](const std::string& text) { warnings.push_back(text); });
        Document back = readImageFile(file(c.name));
        EXPECT_EQ(back.planeCount(), c.kept) << c.name;
        expectSameSamples(document, back, c.kept);
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u) << c.name;
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << c.name;
        }
    }
}

TEST_F(ImageFormats, AnUnknownExtensionNamesTheKnownOnes) {
    try {
        writeImageFile(patterned(1, 1, ColourModel::Grey, 8, 1, 255), file("out.bmp"), kIgnore);
        ADD_FAILURE() << "a .bmp file was written";
    } catch (const imagefiles::ImageFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  file("out.bmp") + ": the name has no known image extension (.png .pnm .pgm .ppm .pgx)");
    }
    // A refused extension must not create any file.
    EXPECT_TRUE(fs::is_empty(folder_));
}

// Ctrl-C while the host reads or writes its own formats: the work stops
// between rows, says so, and leaves no file behind.
TEST_F(ImageFormats, CancellingStopsBetweenRowsAndLeavesNothing) {
    // Six rows, so a cancel check that fires on its third call stops partway through every format.
    Document document = patterned(5, 6, ColourModel::Rgb, 16, 4, 4095);
    for (const char* name : {"out.png", "out.ppm", "out.pgx"}) {
        int rows = 0;
        // The check answers false for its first two calls and true from the third.
        CancelCheck afterTwoRows = [&] { return ++rows > 2; };
        try {
            writeImageFile(document, file(name), kIgnore, afterTwoRows);
            ADD_FAILURE() << name << " was written although the user cancelled";
        } catch (const ConversionCancelled& cancelled) {
            EXPECT_EQ(std::string(cancelled.what()), "writing " + file(name) + " was cancelled");
        }
        // The partly written file must be gone, and for PGX that means every plane file.
        EXPECT_TRUE(fs::is_empty(folder_)) << name;
    }
    // Written without a cancel check, these give complete files to read. in.pgx becomes in_0.pgx
    // to in_3.pgx.
    writeImageFile(document, file("in.png"), kIgnore);
    writeImageFile(document, file("in.pgx"), kIgnore);
    for (const char* name : {"in.png", "in_0.pgx"}) {
        int rows = 0;
        try {
            readImageFile(file(name), [&] { return ++rows > 2; });
            ADD_FAILURE() << name << " was read although the user cancelled";
        } catch (const ConversionCancelled& cancelled) {
            EXPECT_EQ(std::string(cancelled.what()), "reading " + file(name) + " was cancelled");
        }
    }
}

}  // namespace
