// Read start: the document the plug-in describes, the files it refuses with
// its messages, and the host services it needs.
#include <gtest/gtest.h>

#include "codestream_builder.h"
#include "hostapi/image_modes.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/script_backend.h"
#include "test_host.h"

namespace {

using testhost::TestHost;
namespace script = platform::script;
using testsupport::CodingStyle;
using testsupport::ImageDescription;

// Texts are matched as prefixes with rfind(text, 0), so the neutral unsupported-features text is
// given only by its opening words.
constexpr char kUnsupportedRussian[] = "Этот файл JPEG2000 использует возможности";
constexpr char kUnsupportedGerman[] = "Diese JPEG2000-Datei benutzt Features, die das Quenda-JP2-Plug-In noch nicht unterstützt.";
constexpr char kDecompressionRussian[] = "Во время распаковки Quenda-JP2 произошла ошибка.";
constexpr char kDecompressionGerman[] = "Während der Quenda-JP2-Dekompression trat ein Fehler auf.";
constexpr char kCompressionRussian[] = "Во время сжатия Quenda-JP2 произошла ошибка.";
constexpr char kCompressionGerman[] = "Während der Quenda-JP2-Kompression trat ein Fehler auf.";

// A file that ends inside its main header: the read callback's failure (-2) plus 300.
constexpr int16_t kTruncatedResult = 298;

// Writes a main header from the description and coding style, then closes it into a complete
// codestream.
std::vector<uint8_t> codestream(const ImageDescription& image, const CodingStyle& style = {}) {
    testsupport::ByteWriter writer = testsupport::mainHeader(image, style);
    return testsupport::finishCodestream(writer).data();
}

// A codestream whose component 1 has another precision than component 0.
std::vector<uint8_t> mixedDepths() {
    ImageDescription image;
    image.components = 3;
    std::vector<uint8_t> bytes = codestream(image);
    // SIZ's first component precision byte stands at offset 42, three bytes per component.
    bytes[45] = 11;
    return bytes;
}

class ReadStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        script::clearRecords();
        // Tests start and end in the neutral UI language, so message checks see a known language
        // and one test's language choice does not reach the next test.
        SetThreadUILanguage(kLanguageNeutral);
    }
    void TearDown() override { SetThreadUILanguage(kLanguageNeutral); }

    // Read prepare and read start; the result of read start.
    static int16_t start(TestHost& host) {
        EXPECT_EQ(host.call(formatSelectorReadPrepare), noErr);
        return host.call(formatSelectorReadStart);
    }
};

TEST_F(ReadStartTest, DescribesTheDocument) {
    struct Case {
        const char* name;
        ImageDescription image;
        uint32_t transform;
        int16_t mode, depth, planes;
        uint16_t maxValue;
    } cases[] = {
        {"8-bit grey", {40, 30, 0, 0, 16, 16, 0, 0, 1, 8, false, 1}, 0, plugInModeGrayScale, 8, 1, 0},
        {"12-bit grey", {40, 30, 0, 0, 16, 16, 0, 0, 1, 12, false, 1}, 0, plugInModeGray16, 16, 1, 4095},
        {"9-bit grey", {8, 8, 0, 0, 8, 8, 0, 0, 1, 9, false, 1}, 0, plugInModeGray16, 16, 1, 511},
        {"16-bit grey", {8, 8, 0, 0, 8, 8, 0, 0, 1, 16, false, 1}, 0, plugInModeGray16, 16, 1, 65535},
        {"2-bit grey", {8, 8, 0, 0, 8, 8, 0, 0, 1, 2, false, 1}, 0, plugInModeGrayScale, 2, 1, 0},
        {"8-bit colour", {33, 17, 0, 0, 16, 16, 0, 0, 3, 8, false, 1}, 1, plugInModeRGBColor, 8, 3, 0},
        {"10-bit colour with alpha", {8, 8, 0, 0, 8, 8, 0, 0, 4, 10, false, 1}, 1, plugInModeRGB48, 16, 4, 1023},
        {"three planes without a colour transform", {8, 8, 0, 0, 8, 8, 0, 0, 3, 8, false, 1}, 0,
         plugInModeGrayScale, 8, 3, 0},
        {"12-bit signed", {8, 8, 0, 0, 8, 8, 0, 0, 1, 12, true, 1}, 0, plugInModeGray16, 16, 1, 4095},
    };
    // With transform 1, three or four components give an RGB mode; without it, three planes stay
    // grey. Depths from 9 to 16 use a 16-bit mode with maxValue 2^depth - 1 (12 bits gives 4095).
    // Depths of 8 or less keep their own depth and report maxValue 0.
    for (const Case& c : cases) {
        CodingStyle style;
        style.transform = c.transform;
        TestHost host(codestream(c.image, style));
        EXPECT_EQ(start(host), noErr) << c.name;
        EXPECT_EQ(host.record.imageMode, c.mode) << c.name;
        EXPECT_EQ(host.record.depth, c.depth) << c.name;
        EXPECT_EQ(host.record.planes, c.planes) << c.name;
        EXPECT_EQ(host.record.maxValue, c.maxValue) << c.name;
        EXPECT_EQ(host.record.imageSize.h, static_cast<int32_t>(c.image.width)) << c.name;
        EXPECT_EQ(host.record.imageSize.v, static_cast<int32_t>(c.image.height)) << c.name;
        // 0x480000 is 72.0 in 16.16 fixed point.
        EXPECT_EQ(host.record.imageHRes, 0x480000) << c.name;
        EXPECT_EQ(host.record.imageVRes, 0x480000) << c.name;
        // Finish is called in each case so the decoder made at start is freed before the next host
        // is built.
        EXPECT_EQ(host.call(formatSelectorReadFinish), noErr) << c.name;
    }
    EXPECT_TRUE(script::messageBoxes().empty());
}

TEST_F(ReadStartTest, AJp2FileOpensLikeItsCodestream) {
    ImageDescription image{20, 10, 0, 0, 16, 16, 0, 0, 1, 12, false, 1};
    // The same codestream wrapped in a JP2 file must be described just as the bare codestream is.
    TestHost host(testsupport::jp2File(codestream(image)));
    EXPECT_EQ(start(host), noErr);
    EXPECT_EQ(host.record.imageMode, plugInModeGray16);
    EXPECT_EQ(host.record.maxValue, 4095);
    host.call(formatSelectorReadFinish);
}

TEST_F(ReadStartTest, UnsupportedDepthsAreRefusedWithMessageThree) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"1 bit", codestream({8, 8, 0, 0, 8, 8, 0, 0, 1, 1, false, 1})},
        {"17 bits", codestream({8, 8, 0, 0, 8, 8, 0, 0, 1, 17, false, 1})},
        {"mixed depths", mixedDepths()},
    };
    for (const Case& c : cases) {
        script::clearRecords();
        TestHost host(c.file);
        // Depths of 1 and 17 bits and mixed component depths all give 265 and the
        // unsupported-features message, shown in an exclamation box.
        EXPECT_EQ(start(host), 265) << c.name;
        ASSERT_EQ(script::messageBoxes().size(), 1u) << c.name;
        const script::MessageBoxRecord& box = script::messageBoxes().back();
        EXPECT_EQ(box.caption, "Ошибка") << c.name;
        EXPECT_EQ(box.style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION)) << c.name;
        // rfind(text, 0) == 0 holds only when the box text begins with the expected words.
        EXPECT_EQ(box.text.rfind(kUnsupportedRussian, 0), 0u) << c.name << ": " << box.text;
    }
}

TEST_F(ReadStartTest, MessagesFollowTheLanguageAndTheDirection) {
    std::vector<uint8_t> malformed = codestream({8, 8, 0, 0, 8, 8, 0, 0, 1, 8, false, 1});
    // Cutting the file to 30 bytes ends it inside its main header, so start fails with
    // kTruncatedResult.
    malformed.resize(30);
    // A 17-bit precision is refused as unsupported with 265.
    std::vector<uint8_t> unsupported = codestream({8, 8, 0, 0, 8, 8, 0, 0, 1, 17, false, 1});
    struct Case {
        uint16_t language;
        const std::vector<uint8_t>& file;
        bool afterOptionsPrepare;
        int16_t result;
        const char* text;
    } cases[] = {
        {kLanguageNeutral, malformed, false, kTruncatedResult, kDecompressionRussian},
        {kLanguageGerman, malformed, false, kTruncatedResult, kDecompressionGerman},
        {kLanguageNeutral, malformed, true, kTruncatedResult, kCompressionRussian},
        {kLanguageGerman, malformed, true, kTruncatedResult, kCompressionGerman},
        {kLanguageGerman, unsupported, false, 265, kUnsupportedGerman},
        {kLanguageGerman, unsupported, true, 265, kUnsupportedGerman},
    };
    for (const Case& c : cases) {
        script::clearRecords();
        // The message language follows the thread's UI language. The wording follows the
        // direction: after options prepare, a decoding failure uses the compression text, while
        // the unsupported text is the same either way.
        SetThreadUILanguage(c.language);
        TestHost host(c.file);
        // Options prepare turns the direction to writing; read start keeps it.
        if (c.afterOptionsPrepare) host.call(formatSelectorOptionsPrepare);
        // Read prepare is not called here, since it would turn the direction back to reading, as
        // the next test shows.
        EXPECT_EQ(host.call(formatSelectorReadStart), c.result) << c.text;
        ASSERT_EQ(script::messageBoxes().size(), 1u) << c.text;
        EXPECT_EQ(script::messageBoxes().back().text.rfind(c.text, 0), 0u) << script::messageBoxes().back().text;
    }
}

TEST_F(ReadStartTest, ReadPrepareTurnsTheDirectionBackToReading) {
    std::vector<uint8_t> malformed = codestream({8, 8, 0, 0, 8, 8, 0, 0, 1, 8, false, 1});
    malformed.resize(30);
    TestHost host(malformed);
    // Write prepare turns the direction to writing; start(host) then calls read prepare, which
    // turns it back, so the decompression text appears.
    host.call(formatSelectorWritePrepare);
    EXPECT_EQ(start(host), kTruncatedResult);
    ASSERT_EQ(script::messageBoxes().size(), 1u);
    EXPECT_EQ(script::messageBoxes().back().text, kDecompressionRussian);
}

TEST_F(ReadStartTest, MissingServicesAreRefusedWithTheHostWarning) {
    std::vector<uint8_t> file = codestream({8, 8, 0, 0, 8, 8, 0, 0, 1, 8, false, 1});
    struct Case {
        const char* name;
        bool withoutBuffers, withoutAdvanceState;
        int16_t version;
        const char* text;
    } cases[] = {
        {"no buffer services", true, false, kCurrentFormatRecordVersion,
         "Этот плагин несовместим с данной версией основной программы."},
        {"no advance state", false, true, kCurrentFormatRecordVersion,
         "Этот плагин несовместим с данной версией основной программы."},
        {"an older host without buffer services", true, false, 0,
         "Для этого плагина нужен Adobe Photoshop® 5.0 или новее."},
    };
    for (const Case& c : cases) {
        script::clearRecords();
        TestHost host(file);
        // Missing buffer or advance-state services give userCanceledErr with an incompatibility
        // message; a record version of 0 gets the message asking for a newer host instead.
        host.record.version = c.version;
        if (c.withoutBuffers) host.record.bufferProcs = nullptr;
        if (c.withoutAdvanceState) host.record.advanceState = nullptr;
        EXPECT_EQ(start(host), userCanceledErr) << c.name;
        ASSERT_EQ(script::messageBoxes().size(), 1u) << c.name;
        EXPECT_EQ(script::messageBoxes().back().text, c.text) << c.name;
    }
}

TEST_F(ReadStartTest, WithoutHandleServicesThereIsNoRecordAndSoNoMemory) {
    TestHost host(codestream({8, 8, 0, 0, 8, 8, 0, 0, 1, 8, false, 1}));
    // Without handle services the plug-in has no record to allocate, so start returns memFullErr
    // and shows no message.
    host.record.handleProcs = nullptr;
    EXPECT_EQ(host.call(formatSelectorReadStart), memFullErr);
    EXPECT_TRUE(script::messageBoxes().empty());
}

TEST_F(ReadStartTest, ReadFinishReleasesADecoderThatReadContinueNeverUsed) {
    SIZE_T before = GlobalBlocksInUse();
    {
        TestHost host(codestream({64, 64, 0, 0, 16, 16, 0, 0, 3, 8, false, 1}));
        EXPECT_EQ(start(host), noErr);
        // After start the decoder holds global blocks, and finish must return every one of them.
        EXPECT_GT(GlobalBlocksInUse(), before);
        EXPECT_EQ(host.call(formatSelectorReadFinish), noErr);
        // With this host's default signature, finish writes exactly one descriptor back.
        EXPECT_EQ(host.descriptorsWritten, 1);
    }
    EXPECT_EQ(GlobalBlocksInUse(), before);
}

TEST_F(ReadStartTest, OnlyAnAdobeHostGetsADescriptorBack) {
    TestHost host(codestream({8, 8, 0, 0, 8, 8, 0, 0, 1, 8, false, 1}));
    // A host signed 'PSPI' gets no descriptor at finish; start's result is not checked here.
    host.record.hostSig = HOST_FOUR_CHAR_CODE('P', 'S', 'P', 'I');
    start(host);
    host.call(formatSelectorReadFinish);
    EXPECT_EQ(host.descriptorsWritten, 0);
}

TEST_F(ReadStartTest, AFailedStartLeavesNoMemoryBehind) {
    SIZE_T before = GlobalBlocksInUse();
    {
        TestHost host(mixedDepths());
        // The depth check fails after the header has been parsed, and every block is still freed
        // once the host is gone.
        EXPECT_EQ(start(host), 265);
    }
    EXPECT_EQ(GlobalBlocksInUse(), before);
}

}  // namespace
