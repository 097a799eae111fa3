// The file filter: raw codestreams and JP2 files pass, anything else is
// refused, and files too short to tell leave the result alone.
#include <gtest/gtest.h>

#include "codestream_builder.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "test_host.h"

namespace {

using testhost::TestHost;

// Passed in as the starting result; getting it back means the filter did not set a result.
constexpr int16_t kUntouched = 4321;

std::vector<uint8_t> smallCodestream() {
    testsupport::ByteWriter writer = testsupport::mainHeader();
    return testsupport::finishCodestream(writer).data();
}

TEST(FileFilter, AcceptsCodestreamsAndJp2FilesAndRefusesTheRest) {
    std::vector<uint8_t> codestream = smallCodestream();
    std::vector<uint8_t> jp2 = testsupport::jp2File(codestream);
    std::vector<uint8_t> codestreamWithoutSiz = codestream;
    // Byte 3 is the second byte of the marker that follows SOC, so changing it leaves a codestream
    // start with no SIZ after it.
    codestreamWithoutSiz[3] = 0x52;
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    std::vector<uint8_t> jp2WithWrongSignature = jp2;
    // Byte 11 lies inside the 12-byte JP2 signature box, whose contents must match exactly.
    jp2WithWrongSignature[11] = 0x0B;
    // Twelve bytes are enough to decide, and these are refused. Eleven or fewer bytes, including
    // the empty file, leave kUntouched as the result.
    std::vector<uint8_t> twelveZeros(12, 0);
    std::vector<uint8_t> elevenBytes(codestream.begin(), codestream.begin() + 11);

    struct Case {
        const char* name;
        const std::vector<uint8_t>& file;
        int16_t result;
    } cases[] = {
        {"raw codestream", codestream, noErr},
        {"JP2 file", jp2, noErr},
        {"SOC without SIZ", codestreamWithoutSiz, formatCannotRead},
        {"PNG", png, formatCannotRead},
        {"JP2 signature box with one byte wrong", jp2WithWrongSignature, formatCannotRead},
        {"twelve zero bytes", twelveZeros, formatCannotRead},
        {"eleven bytes of a codestream", elevenBytes, kUntouched},
        {"empty file", {}, kUntouched},
    };
    // Each case gets a separate host opened on that case's file.
    for (const Case& c : cases) {
        TestHost host(c.file);
        EXPECT_EQ(host.call(formatSelectorFilterFile, kUntouched), c.result) << c.name;
    }
}

TEST(FileFilter, ReadsFromTheStartWhereverTheFileStands) {
    std::vector<uint8_t> codestream = smallCodestream();
    TestHost host(codestream);
    // The test host leaves the file positioned at its end.
    EXPECT_EQ(host.call(formatSelectorFilterFile, kUntouched), noErr);
}

}  // namespace
