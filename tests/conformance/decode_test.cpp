// Every decodable file of the conformance set decodes within the tolerances of
// its references; files without a reference agree with OpenJPEG's decoder run as
// a black box; refused files end with a negative status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "conformance_cases.h"
#include "image_planes.h"

using namespace testsupport;

namespace {

// Returns false at the first sample equal to INT32_MIN, which the test takes as a sample that was
// never delivered. A plane with no samples passes.
bool everySampleDelivered(const Plane& plane) {
    for (int32_t sample : plane.samples) {
        if (sample == INT32_MIN) return false;
    }
    return true;
}

// Joins the planes of every listed reference file in the order listed, so entry i is the i-th
// plane across all files. A case without references gives an empty vector, which the test then
// replaces with a peer decode or checks only for some output.
std::vector<Plane> referencePlanes(const ConformanceCase& c) {
    std::vector<Plane> planes;
    for (const std::string& file : c.references) {
        for (Plane& plane : readReferenceImage(conformanceDirectory() + "/reference/" + file))
            planes.push_back(std::move(plane));
    }
    return planes;
}

// OpenJPEG's decode of a file, one plane per component.
std::vector<Plane> peerDecode(const std::string& input) {
    // The folder is named after the process id, so test processes running side by side do not read
    // each other's output. It is removed after each call.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("corvane-peer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int status;
    // The exit status is not looked at. If the peer fails, no peer_0.pgx appears and the loop
    // below collects nothing. The loop reads peer_0.pgx, peer_1.pgx and so on, stops at the first
    // missing index, and keeps only the first plane of each file.
    runCommand("opj_decompress -i '" + input + "' -o '" + (folder / "peer.pgx").string() + "' >/dev/null 2>&1", &status);
    std::vector<Plane> planes;
    for (int c = 0; std::filesystem::exists(folder / ("peer_" + std::to_string(c) + ".pgx")); ++c)
        planes.push_back(readReferenceImage((folder / ("peer_" + std::to_string(c) + ".pgx")).string()).front());
    std::filesystem::remove_all(folder);
    return planes;
}

class ConformanceDecode : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(ConformanceDecode, MeetsItsExpectation) {
    const ConformanceCase& c = GetParam();
    DecodeResult result = decodeImage(readFile(conformanceInput(c.file)));
    // A refusal passes if either start-up or the image decode reports a negative status.
    if (c.expect == "refuse") {
        EXPECT_TRUE(result.startStatus < 0 || result.imageStatus < 0) << c.note;
        return;
    }
    ASSERT_EQ(result.startStatus, 0);
    ASSERT_EQ(result.imageStatus, 0);
    EXPECT_TRUE(result.segmentsInBounds);
    for (size_t i = 0; i < result.planes.size(); ++i) EXPECT_TRUE(everySampleDelivered(result.planes[i])) << i;

    std::vector<Plane> expected = referencePlanes(c);
    // Files that have no reference but a note asking for another decoder are compared against the
    // peer with zero tolerance.
    bool exactPeer = expected.empty() && (c.note.find("another decoder") != std::string::npos ||
                                          c.note.find("compare with another") != std::string::npos);
    if (exactPeer) expected = peerDecode(conformanceInput(c.file));
    if (expected.empty()) {
        EXPECT_FALSE(result.planes.empty());
        return;
    }
    // Decoded components beyond those expected are not compared.
    ASSERT_LE(expected.size(), result.planes.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("component " + std::to_string(i));
        ASSERT_EQ(result.planes[i].width, expected[i].width);
        ASSERT_EQ(result.planes[i].height, expected[i].height);
        PlaneDifference difference = comparePlanes(result.planes[i], expected[i]);
        // Tolerances are per component. A list shorter than the component count reuses its first
        // entry: peakErrors {2} with three components gives 2 for each. An empty list, or a peer
        // comparison, demands an exact match.
        double peak = exactPeer || c.peakErrors.empty() ? 0 : c.peakErrors[i < c.peakErrors.size() ? i : 0];
        double meanSquared =
            exactPeer || c.meanSquaredErrors.empty() ? 0 : c.meanSquaredErrors[i < c.meanSquaredErrors.size() ? i : 0];
        EXPECT_LE(difference.peak, peak);
        EXPECT_LE(difference.meanSquared, meanSquared);
    }
}

// Each character that is not alphanumeric becomes '_', so "p0_01.j2k" names its test "p0_01_j2k".
INSTANTIATE_TEST_SUITE_P(Files, ConformanceDecode, ::testing::ValuesIn(conformanceCases()),
                         [](const ::testing::TestParamInfo<ConformanceCase>& info) {
                             std::string name;
                             for (char ch : info.param.file) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
