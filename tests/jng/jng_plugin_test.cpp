// mirelle.8bi through its entry, as a host drives it: the selectors, the
// record it describes on reading, the buffer it lays out on writing, the
// result codes of every failure, and both dialogs played through the script
// backend of the platform layer.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <climits>
#include <string>
#include <vector>

#include "AboutBox.h"
#include "JngPluginState.h"
#include "OptionsDialog.h"
#include "fake_format_host.h"
#include "hostapi/image_modes.h"
#include "hostapi/selectors.h"
#include "jng_file_builder.h"
#include "jng_load_helpers.h"
#include "libjpeg_oracle.h"
#include "platform/script_backend.h"
#include "platform/windows.h"
#include "test_inputs.h"

namespace {

using jngtest::Bytes;
using jngtest::FakeFormatHost;
namespace script = platform::script;

// Fills one plane with values that differ by position, row and plane. For example, width 7, seed 1
// and i = 8 (row 1) give 24 + 40 + 2 = 66.
Bytes Plane(int width, int height, int seed) {
    Bytes plane(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i * 3 + seed * 40 + (i / width) * 2);
    return plane;
}

// The plug-in's options and held image live in the shared JngPluginState, and the script backend
// keeps queued actions and dialog records between calls. Each test therefore starts from default
// options and empty queues, and teardown drops any actions a dialog left unconsumed.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        script::clearActions();
        script::clearRecords();
        JngPluginState::Get().options = ovk::JngSaveOptions();
    }
    void TearDown() override { script::clearActions(); }
};

// ---- file filter and estimate

TEST_F(PluginTest, FileFilterTakesExactlyTheLowerCaseJngExtension) {
    // Only a lower-case ".jng" ending on the last path component is accepted. "/dir.jng/photo"
    // fails because the match is in a directory name, and a bare ".jng" still passes.
    const struct {
        const char* name;
        int16_t result;
    } rows[] = {{"photo.jng", noErr},           {"/some/dir/a.b.jng", noErr},  {"photo.JNG", formatCannotRead},
                {"photo.jng.bak", formatCannotRead}, {"photo", formatCannotRead}, {"/dir.jng/photo", formatCannotRead},
                {"photo.png", formatCannotRead}, {".jng", noErr}};
    FakeFormatHost host;
    for (const auto& row : rows) {
        host.SetName(row.name);
        EXPECT_EQ(host.Call(formatSelectorFilterFile), row.result) << row.name;
    }
    // A record with no file spec is refused instead of being read.
    host.record.fileSpec = nullptr;
    EXPECT_EQ(host.Call(formatSelectorFilterFile), formatCannotRead);
}

// The maximum is eight bytes per pixel: 100 × 50 × 8 = 40000. The estimate also clears
// record.data.
TEST_F(PluginTest, EstimateAsksForEightBytesAPixelAtMost) {
    FakeFormatHost host;
    host.SetDocument(plugInModeRGBColor, 100, 50, {});
    host.record.data = &host;
    EXPECT_EQ(host.Call(formatSelectorEstimateStart), noErr);
    EXPECT_EQ(host.record.minDataBytes, 24);
    EXPECT_EQ(host.record.maxDataBytes, 40000);
    EXPECT_EQ(host.record.data, nullptr);
    // The product no longer fits the record's field; it stops at the largest value.
    host.SetDocument(plugInModeRGBColor, 32767, 32767, {});
    EXPECT_EQ(host.Call(formatSelectorEstimateStart), noErr);
    EXPECT_EQ(host.record.maxDataBytes, INT32_MAX);
}

TEST_F(PluginTest, SelectorsWithNothingToDoSucceed) {
    FakeFormatHost host;
    // The plug-in answers noErr to each of these, including the raw values 18 and -1 passed as
    // selectors.
    const int selectors[] = {formatSelectorReadPrepare,      formatSelectorOptionsPrepare,
                             formatSelectorOptionsContinue,  formatSelectorOptionsFinish,
                             formatSelectorEstimatePrepare,  formatSelectorEstimateContinue,
                             formatSelectorEstimateFinish,   18,
                             -1};
    for (int selector : selectors) {
        EXPECT_EQ(host.Call(static_cast<int16_t>(selector)), noErr) << selector;
    }
}

// ---- reading

struct ReadCase {
    const char* name;
    ovk::PixelFormat format;
    int bytesPerPixel;
    int16_t mode, planes, colBytes;
    std::vector<int16_t> planeMap;
    ptrdiff_t dataOffset;
};

TEST_F(PluginTest, ReadStartDescribesEachKindOfFileAndContinueDeliversIt) {
    const int width = 21, height = 13;
    const ReadCase cases[] = {
        {"colour with alpha", ovk::Rgba8, 4, plugInModeRGBColor, 4, 4, {3, 2, 1, 0}, 0},
        {"colour", ovk::Rgbx8, 4, plugInModeRGBColor, 3, 4, {2, 1, 0}, 1},
        {"grey with alpha", ovk::GrayAlpha8, 2, plugInModeGrayScale, 2, 2, {1, 0}, 0},
        {"grey", ovk::Gray8, 1, plugInModeGrayScale, 1, 1, {0}, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pixels(static_cast<size_t>(width) * height * c.bytesPerPixel);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 9);
        // Saving and then loading through the library gives the pixels the plug-in should deliver;
        // after JPEG compression these are no longer the source pixels.
        const Bytes file = jngtest::SaveJng(c.format, width, height, pixels);
        const jngtest::LoadOutcome expected = jngtest::LoadJng(file);
        ASSERT_TRUE(expected.loaded);

        FakeFormatHost host;
        host.UseFile(file, O_RDONLY);
        host.direction = FakeFormatHost::Direction::kRead;
        ASSERT_EQ(host.Call(formatSelectorReadPrepare), noErr);
        ASSERT_EQ(host.Call(formatSelectorReadStart), noErr);
        const FormatRecord& r = host.record;
        EXPECT_EQ(r.imageMode, c.mode);
        EXPECT_EQ(r.imageSize.h, width);
        EXPECT_EQ(r.imageSize.v, height);
        EXPECT_EQ(r.depth, 8);
        EXPECT_EQ(r.planes, c.planes);
        EXPECT_EQ(r.theRect.top, 0);
        EXPECT_EQ(r.theRect.left, 0);
        EXPECT_EQ(r.theRect.bottom, height);
        EXPECT_EQ(r.theRect.right, width);
        EXPECT_EQ(r.loPlane, 0);
        EXPECT_EQ(r.hiPlane, c.planes - 1);
        EXPECT_EQ(r.planeBytes, 1);
        EXPECT_EQ(r.colBytes, c.colBytes);
        EXPECT_EQ(r.rowBytes, width * c.colBytes);
        for (size_t p = 0; p < c.planeMap.size(); ++p) EXPECT_EQ(r.planeMap[p], c.planeMap[p]) << p;
        // record.data must point into the image held in JngPluginState rather than at a copy, so
        // the host reads the decoded pixels in place.
        const ovk::Bitmap* held = JngPluginState::Get().heldImage.GetBitmap();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(static_cast<const uint8_t*>(r.data), held->Pixels() + c.dataOffset);

        // Continue hands everything over in one advance call, then clears the host's pointer
        // before the held image can go away.
        EXPECT_EQ(host.Call(formatSelectorReadContinue), noErr);
        EXPECT_EQ(host.advanceCalls, 1);
        EXPECT_EQ(host.record.data, nullptr);
        ASSERT_EQ(host.document.size(), static_cast<size_t>(c.planes));
        // Red, green, blue, then alpha; or grey, then alpha.
        const std::vector<int> byteOfPlane = c.bytesPerPixel == 4 ? std::vector<int>{3, 2, 1, 0}
                                             : c.bytesPerPixel == 2 ? std::vector<int>{1, 0}
                                                                    : std::vector<int>{0};
        for (int p = 0; p < c.planes; ++p) {
            for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
                ASSERT_EQ(host.document[p][i], expected.pixels[i * c.bytesPerPixel + byteOfPlane[p]])
                    << "plane " << p << " pixel " << i;
            }
        }
        // Finish is what releases the held image; every later start depends on the shared state
        // being empty again.
        EXPECT_EQ(host.Call(formatSelectorReadFinish), noErr);
        EXPECT_EQ(JngPluginState::Get().heldImage.GetBitmap(), nullptr);
    }
}

TEST_F(PluginTest, EveryReadFailureHasItsResultAndReleasesTheImage) {
    // Eight alpha rows, each a filter byte of 0 and then eight bytes of 128, to be zlib-compressed
    // into IDAT. With colour type 12 and alpha depth 8 they form a grey-with-alpha file whose grey
    // data is an 8 × 8 JPEG at quality 80.
    Bytes rows;
    for (int y = 0; y < 8; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), 8, 128);
    }
    jngtest::JhdrFields fields;
    fields.width = fields.height = 8;
    fields.colourType = 12;
    fields.alphaDepth = 8;
    const Bytes grey = jngtest::EncodeJpeg(Bytes(64, 90), 8, 8, 1, JCS_GRAYSCALE, 80);
    const Bytes good = jngtest::JngFileBuilder()
                           .Header(fields)
                           .Chunk("IDAT", jngtest::ZlibCompress(rows))
                           .Chunk("JDAT", grey)
                           .End();
    Bytes notJng = good;
    // Changing one signature byte is enough to stop the file being recognised.
    notJng[1] = 'X';
    // An IDAT with a zlib header and two bytes of junk fails when the alpha is inflated.
    const Bytes corruptAlpha =
        jngtest::JngFileBuilder().Header(fields).Chunk("IDAT", {0x78, 0xDA, 1, 2}).Chunk("JDAT", grey).End();
    const Bytes cutInTheJpeg = jngtest::JngFileBuilder()
                                   .Header(fields)
                                   .Chunk("IDAT", jngtest::ZlibCompress(rows))
                                   .Chunk("JDAT", Bytes(grey.begin(), grey.begin() + grey.size() / 2))
                                   .End();
    // Dropping the last 20 bytes cuts the file inside its final chunks.
    const Bytes cutInAChunk(good.begin(), good.end() - 20);
    const struct {
        const char* name;
        Bytes file;
        int16_t result;
    } rowsOfCases[] = {
        {"good", good, noErr},
        {"empty", {}, openErr},
        {"not a JNG file", notJng, openErr},
        {"corrupt alpha", corruptAlpha, openErr},
        {"truncated inside a chunk", cutInAChunk, openErr},
        {"truncated JPEG data", cutInTheJpeg, readErr},
    };
    for (const auto& c : rowsOfCases) {
        SCOPED_TRACE(c.name);
        FakeFormatHost host;
        host.UseFile(c.file, O_RDONLY);
        host.direction = FakeFormatHost::Direction::kRead;
        EXPECT_EQ(host.Call(formatSelectorReadStart), c.result);
        if (c.result != noErr) {
            EXPECT_EQ(JngPluginState::Get().heldImage.GetBitmap(), nullptr);
        }
        // Finish runs after every row so that no held image carries into the next one, whichever
        // way the start ended.
        host.Call(formatSelectorReadFinish);
    }
    // Handles that cannot be read: a folder, and no file at all.
    FakeFormatHost folder;
    // A directory descriptor and a host with no file both fail at start with openErr.
    folder.UseDescriptor(::open("/tmp", O_RDONLY | O_DIRECTORY));
    EXPECT_EQ(folder.Call(formatSelectorReadStart), openErr);
    FakeFormatHost closed;
    EXPECT_EQ(closed.Call(formatSelectorReadStart), openErr);
}

TEST_F(PluginTest, ACancelledDeliveryReleasesTheImageAndTheHostsPointerToIt) {
    const Bytes file = jngtest::SaveJng(ovk::Gray8, 4, 4, Bytes(16, 9));
    FakeFormatHost host;
    host.UseFile(file, O_RDONLY);
    host.direction = FakeFormatHost::Direction::kRead;
    ASSERT_EQ(host.Call(formatSelectorReadStart), noErr);
    // A cancel returned from the host's advance call comes back unchanged as the selector's
    // result.
    host.advanceAnswer = userCanceledErr;
    EXPECT_EQ(host.Call(formatSelectorReadContinue), userCanceledErr);
    EXPECT_EQ(JngPluginState::Get().heldImage.GetBitmap(), nullptr);
    EXPECT_EQ(host.record.data, nullptr);
}

// ---- writing

Bytes WriteThroughThePlugin(FakeFormatHost& host, const char* dialogActions = "") {
    script::queueActions(script::parseActions(dialogActions));
    host.direction = FakeFormatHost::Direction::kWrite;
    host.UseFile({});
    EXPECT_EQ(host.Call(formatSelectorOptionsStart), noErr);
    EXPECT_EQ(host.Call(formatSelectorEstimateStart), noErr);
    EXPECT_EQ(host.Call(formatSelectorWritePrepare), noErr);
    EXPECT_EQ(host.Call(formatSelectorWriteStart), noErr);
    EXPECT_EQ(host.Call(formatSelectorWriteContinue), noErr);
    EXPECT_EQ(host.record.data, nullptr);
    EXPECT_EQ(host.Call(formatSelectorWriteFinish), noErr);
    EXPECT_EQ(JngPluginState::Get().heldImage.GetBitmap(), nullptr);
    return host.FileBytes();
}

// Returns the data of the first chunk of that type, or empty bytes when there is none.
Bytes ChunkNamed(const Bytes& file, const std::string& type) {
    for (const auto& chunk : jngtest::ListChunks(file)) {
        if (chunk.type == type) return jngtest::ChunkData(file, chunk);
    }
    return {};
}

// Documents with more planes than the format uses keep only the leading ones. Grey with three
// planes is written as Rgbx8 from planes 0 to 2 (colour type 10), and colour with five planes as
// Rgba8 from planes 0 to 3.
TEST_F(PluginTest, SavingEachKindOfDocumentWritesWhatTheSaverMakesOfIt) {
    const int width = 19, height = 11;
    const struct {
        const char* name;
        int16_t mode;
        int planes;
        ovk::PixelFormat format;
        int bytesPerPixel;
        std::vector<int> byteOfPlane;
        uint8_t colourType;
    } cases[] = {
        {"grey", plugInModeGrayScale, 1, ovk::Gray8, 1, {0}, 8},
        {"grey with alpha", plugInModeGrayScale, 2, ovk::GrayAlpha8, 2, {1, 0}, 12},
        {"grey with two extra planes", plugInModeGrayScale, 3, ovk::Rgbx8, 4, {3, 2, 1}, 10},
        {"colour", plugInModeRGBColor, 3, ovk::Rgbx8, 4, {3, 2, 1}, 10},
        {"colour with alpha", plugInModeRGBColor, 4, ovk::Rgba8, 4, {3, 2, 1, 0}, 14},
        {"colour with two extra planes", plugInModeRGBColor, 5, ovk::Rgba8, 4, {3, 2, 1, 0}, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> planes;
        for (int p = 0; p < c.planes; ++p) planes.push_back(Plane(width, height, p));
        FakeFormatHost host;
        host.SetDocument(c.mode, width, height, planes);
        const Bytes written = WriteThroughThePlugin(host);

        // The same pixels, laid out by hand, through the saver with the same options.
        Bytes pixels(static_cast<size_t>(width) * height * c.bytesPerPixel, 0xFF);
        for (size_t p = 0; p < c.byteOfPlane.size(); ++p) {
            for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
                pixels[i * c.bytesPerPixel + c.byteOfPlane[p]] = planes[p][i];
            }
        }
        ovk::JngSaveOptions options;
        options.text[ovk::JngSaveOptions::Software] = "Adobe Photoshop - mirelle";
        EXPECT_EQ(written, jngtest::SaveJng(c.format, width, height, pixels, options));
        // Byte 8 of the JHDR data, after the four-byte width and four-byte height, is the colour
        // type.
        EXPECT_EQ(ChunkNamed(written, "JHDR")[8], c.colourType);
        // sizeof counts the literal's final NUL, so the chunk data must end in a zero byte after
        // the software text.
        const char kSoftware[] = "Software\0Adobe Photoshop - mirelle";
        EXPECT_EQ(ChunkNamed(written, "tEXt"), Bytes(kSoftware, kSoftware + sizeof kSoftware));
    }
}

// A 7 × 3 RGB document uses four bytes per pixel (rowBytes 28) with the planes reversed. The
// buffer has one extra byte (85 = 7 × 3 × 4 + 1) so that data can start at offset 1. Bytes 0 and
// 4, the unused bytes of pixels 0 and 1, stay 0xFF after the host has copied the planes in at
// start.
TEST_F(PluginTest, WriteStartLaysOutTheBufferForTheHost) {
    FakeFormatHost host;
    host.SetDocument(plugInModeRGBColor, 7, 3, {Plane(7, 3, 0), Plane(7, 3, 1), Plane(7, 3, 2)});
    host.direction = FakeFormatHost::Direction::kWrite;
    ASSERT_EQ(host.Call(formatSelectorWriteStart), noErr);
    const FormatRecord& r = host.record;
    EXPECT_EQ(r.theRect.bottom, 3);
    EXPECT_EQ(r.theRect.right, 7);
    EXPECT_EQ(r.loPlane, 0);
    EXPECT_EQ(r.hiPlane, 2);
    EXPECT_EQ(r.planeBytes, 1);
    EXPECT_EQ(r.colBytes, 4);
    EXPECT_EQ(r.rowBytes, 28);
    EXPECT_EQ(r.planeMap[0], 2);
    EXPECT_EQ(r.planeMap[1], 1);
    EXPECT_EQ(r.planeMap[2], 0);
    const ovk::TypedBitmap& held = JngPluginState::Get().heldImage;
    EXPECT_EQ(held.Format(), ovk::Rgbx8);
    EXPECT_EQ(static_cast<const uint8_t*>(r.data), held.GetBitmap()->Pixels() + 1);
    EXPECT_EQ(held.GetBitmap()->PixelBytes(), 7u * 3u * 4u + 1u);
    EXPECT_EQ(held.GetBitmap()->Pixels()[0], 0xFF);
    EXPECT_EQ(held.GetBitmap()->Pixels()[4], 0xFF);
    EXPECT_EQ(host.Call(formatSelectorWriteFinish), noErr);
}

TEST_F(PluginTest, EveryWriteFailureHasItsResult) {
    const std::vector<Bytes> grey = {Plane(6, 6, 0)};
    {
        SCOPED_TRACE("the host cancels while copying in");
        FakeFormatHost host;
        host.SetDocument(plugInModeGrayScale, 6, 6, grey);
        host.direction = FakeFormatHost::Direction::kWrite;
        // Write start copies the document in through the advance call, so a cancel there must also
        // release the image and clear the host's pointer.
        host.advanceAnswer = userCanceledErr;
        EXPECT_EQ(host.Call(formatSelectorWriteStart), userCanceledErr);
        EXPECT_EQ(JngPluginState::Get().heldImage.GetBitmap(), nullptr);
        EXPECT_EQ(host.record.data, nullptr);
    }
    {
        SCOPED_TRACE("a file that cannot be written");
        FakeFormatHost host;
        host.SetDocument(plugInModeGrayScale, 6, 6, grey);
        host.direction = FakeFormatHost::Direction::kWrite;
        // A read-only file lets start succeed and fails only at Continue, which must still release
        // the image.
        host.UseFile({}, O_RDONLY);
        ASSERT_EQ(host.Call(formatSelectorWriteStart), noErr);
        EXPECT_EQ(host.Call(formatSelectorWriteContinue), writErr);
        EXPECT_EQ(JngPluginState::Get().heldImage.GetBitmap(), nullptr);
    }
    {
        SCOPED_TRACE("nothing to write");
        FakeFormatHost host;
        host.UseFile({});
        // Continue with no held image writes nothing and reports writErr.
        EXPECT_EQ(host.Call(formatSelectorWriteContinue), writErr);
        EXPECT_TRUE(host.FileBytes().empty());
    }
    {
        SCOPED_TRACE("documents the plug-in does not take");
        FakeFormatHost host;
        host.direction = FakeFormatHost::Direction::kWrite;
        // No planes, 16-bit depth and a width of 40000 are each refused at start with paramErr.
        host.SetDocument(plugInModeGrayScale, 6, 6, {});
        EXPECT_EQ(host.Call(formatSelectorWriteStart), paramErr);
        host.SetDocument(plugInModeGrayScale, 6, 6, grey);
        host.record.depth = 16;
        EXPECT_EQ(host.Call(formatSelectorWriteStart), paramErr);
        host.SetDocument(plugInModeGrayScale, 40000, 6, grey);
        EXPECT_EQ(host.Call(formatSelectorWriteStart), paramErr);
    }
    {
        SCOPED_TRACE("no record");
        int16_t result = 0;
        // Without a record, a read start reports paramErr through the result pointer.
        PluginMain(formatSelectorReadStart, nullptr, nullptr, &result);
        EXPECT_EQ(result, paramErr);
    }
}

// ---- the options dialog

TEST_F(PluginTest, OptionsDialogOpensAtItsDefaultsWithTheLayoutAndTexts) {
    FakeFormatHost host;
    host.SetDocument(plugInModeRGBColor, 8, 8, {});
    host.record.planes = 4;
    ASSERT_EQ(host.Call(formatSelectorOptionsStart), noErr);
    ASSERT_EQ(script::dialogs().size(), 1u);
    const script::DialogRecord& shown = script::dialogs().back();
    EXPECT_TRUE(shown.notes.empty());
    EXPECT_EQ(shown.templateId, -1);
    const script::DialogSnapshot& opened = shown.opened;
    EXPECT_EQ(opened.title, "JNG-Options");
    EXPECT_EQ(opened.rect.right - opened.rect.left, 400);
    EXPECT_EQ(opened.rect.bottom - opened.rect.top, 180);
    ASSERT_TRUE(opened.font.has_value());
    EXPECT_EQ(opened.font->face, "Arial");

    // Control rectangles are given relative to the client size. w = (400 − 216) / 2 = 92 is the
    // width of each caption under the image slider.
    const int cw = 400, ch = 180, w = (cw - 216) / 2;
    const struct {
        int id;
        const char* className;
        const char* text;
        unsigned long style;
        RECT rect;
    } rows[] = {
        {666, "BUTTON", "OK", 0x50010001, {cw - 128, ch - 24, cw - 68, ch - 4}},
        {667, "BUTTON", "Cancel", 0x50018000, {cw - 64, ch - 24, cw - 4, ch - 4}},
        {671, "BUTTON", "Compression:", 0x50020007, {4, 4, cw - 166, 114}},
        {674, "STATIC", "Image:", 0x50000000, {14, 28, 44, 44}},
        {672, "msctls_trackbar32", "", 0x50010040, {44, 28, cw - 172, 52}},
        {675, "STATIC", "Alpha:", 0x58000000, {14, 54, 44, 70}},
        {673, "msctls_trackbar32", "", 0x58010040, {44, 54, cw - 172, 78}},
        {676, "STATIC", "Smaller file\nPoor quality", 0x50000000, {44, 80, 44 + w, 112}},
        {677, "STATIC", "Bigger file\nGood quality", 0x50000002, {44 + w, 80, 44 + 2 * w, 112}},
        {668, "BUTTON", "Alpha channel:", 0x50020007, {cw - 156, 4, cw - 4, 114}},
        {669, "BUTTON", "PNG encoded (lossless)", 0x50010009, {cw - 146, 26, cw - 10, 46}},
        {670, "BUTTON", "JPEG encoded (lossy)", 0x50010009, {cw - 146, 52, cw - 10, 72}},
        {0, "STATIC", "", 0x50000005, {4, ch - 33, cw - 4, ch - 32}},
    };
    // Controls must appear in this exact order, and all except the separator (id 0) carry the
    // dialog font.
    ASSERT_EQ(opened.controls.size(), sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < opened.controls.size(); ++i) {
        const script::ControlState& control = opened.controls[i];
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(control.id, rows[i].id);
        EXPECT_EQ(control.className, rows[i].className);
        EXPECT_EQ(control.text, rows[i].text);
        EXPECT_EQ(control.style, rows[i].style);
        EXPECT_EQ(control.rect.left, rows[i].rect.left);
        EXPECT_EQ(control.rect.top, rows[i].rect.top);
        EXPECT_EQ(control.rect.right, rows[i].rect.right);
        EXPECT_EQ(control.rect.bottom, rows[i].rect.bottom);
        EXPECT_EQ(control.enabled, rows[i].id != 673 && rows[i].id != 675);
        EXPECT_EQ(control.font.has_value(), control.id != 0);
        if (control.font) {
            EXPECT_EQ(control.font->face, "Arial");
            EXPECT_EQ(control.font->height, 14);
            EXPECT_EQ(control.font->weight, 400);
            EXPECT_EQ(control.font->pitchAndFamily, 32u);
        }
    }
    for (int slider : {672, 673}) {
        const auto control = opened.control(slider);
        EXPECT_EQ(control->rangeMin, 0);
        EXPECT_EQ(control->rangeMax, 100);
        // Both sliders open at 75 out of 100, which matches the stored compression of 0.25;
        // compression is (100 − position) / 100.
        EXPECT_EQ(control->position, 75);
        EXPECT_EQ(control->thumbLength, 16);
    }
    EXPECT_TRUE(opened.control(669)->checked);
    EXPECT_FALSE(opened.control(670)->checked);

    const ovk::JngSaveOptions& options = JngPluginState::Get().options;
    EXPECT_EQ(options.imageCompression, 0.25f);
    EXPECT_EQ(options.alphaCompression, 0.25f);
    EXPECT_FALSE(options.alphaAsJpeg);
}

// The alpha group is enabled only when there are more planes than colour channels: 4 or 5 for RGB,
// 2 for grey. Without alpha, the scripted click on 670 changes nothing, and the backend records a
// note.
TEST_F(PluginTest, WithoutAlphaTheAlphaGroupIsDisabled) {
    const struct {
        int16_t mode, planes;
        bool hasAlpha;
    } rows[] = {{plugInModeRGBColor, 3, false}, {plugInModeRGBColor, 4, true}, {plugInModeRGBColor, 5, true},
                {plugInModeGrayScale, 1, false}, {plugInModeGrayScale, 2, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + " mode, " + std::to_string(row.planes) + " planes");
        script::clearRecords();
        FakeFormatHost host;
        host.SetDocument(row.mode, 8, 8, {});
        host.record.planes = row.planes;
        script::queueActions(script::parseActions("click 670; ok"));
        ASSERT_EQ(host.Call(formatSelectorOptionsStart), noErr);
        const script::DialogRecord& shown = script::dialogs().back();
        for (int id : {668, 669, 670}) {
            EXPECT_EQ(shown.opened.control(id)->enabled, row.hasAlpha) << id;
            EXPECT_EQ((shown.opened.control(id)->style & WS_DISABLED) != 0, !row.hasAlpha) << id;
        }
        EXPECT_EQ(JngPluginState::Get().options.alphaAsJpeg, row.hasAlpha);
        EXPECT_EQ(shown.notes.empty(), row.hasAlpha);
    }
}

TEST_F(PluginTest, TheAlphaRadioButtonsSwitchTheAlphaQualityOnAndOff) {
    FakeFormatHost host;
    host.SetDocument(plugInModeGrayScale, 8, 8, {});
    host.record.planes = 2;
    script::queueActions(script::parseActions("click 670; click 669; click 670; ok"));
    ASSERT_EQ(host.Call(formatSelectorOptionsStart), noErr);
    // The backend keeps one snapshot after each action, so steps[i] shows the dialog state after
    // the i-th click.
    const std::vector<script::DialogSnapshot>& steps = script::dialogs().back().afterActions;
    ASSERT_EQ(steps.size(), 4u);
    const bool enabledAfter[] = {true, false, true};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(steps[i].control(673)->enabled, enabledAfter[i]) << i;
        EXPECT_EQ(steps[i].control(675)->enabled, enabledAfter[i]) << i;
        EXPECT_EQ(steps[i].control(670)->checked, enabledAfter[i]) << i;
        EXPECT_EQ(steps[i].control(669)->checked, !enabledAfter[i]) << i;
    }
}

TEST_F(PluginTest, CancelLeavesTheOptionsAndOkStoresTheSliders) {
    FakeFormatHost host;
    host.SetDocument(plugInModeRGBColor, 8, 8, {});
    host.record.planes = 4;
    // Slider positions 40 and 90 are stored as compressions 0.6 and 0.1.
    script::queueActions(script::parseActions("trackbar 672 40; click 670; trackbar 673 90; ok"));
    ASSERT_EQ(host.Call(formatSelectorOptionsStart), noErr);
    ovk::JngSaveOptions& options = JngPluginState::Get().options;
    EXPECT_EQ(options.imageCompression, 0.6f);
    EXPECT_EQ(options.alphaCompression, static_cast<float>(10) / 100.0f);
    EXPECT_TRUE(options.alphaAsJpeg);

    // Cancel reached through the cancel action, a click on 667, or Escape returns userCanceledErr
    // and leaves the stored options untouched.
    for (const char* cancel : {"trackbar 672 5; click 669; cancel", "trackbar 672 5; click 667", "key escape"}) {
        SCOPED_TRACE(cancel);
        script::queueActions(script::parseActions(cancel));
        EXPECT_EQ(host.Call(formatSelectorOptionsStart), userCanceledErr);
        EXPECT_EQ(options.imageCompression, 0.6f);
        EXPECT_EQ(options.alphaCompression, 0.1f);
        EXPECT_TRUE(options.alphaAsJpeg);
    }
    // OK reached through a click on 666, Enter, or an empty action list stores what the dialog
    // shows. Because the dialog reopens at its defaults, this resets the options to 0.25. Setting
    // alphaAsJpeg back to true lets each round prove the reset again.
    for (const char* confirm : {"click 666", "key enter", ""}) {
        SCOPED_TRACE(confirm);
        script::queueActions(script::parseActions(confirm));
        EXPECT_EQ(host.Call(formatSelectorOptionsStart), noErr);
        EXPECT_EQ(options.imageCompression, 0.25f);
        EXPECT_EQ(options.alphaCompression, 0.25f);
        EXPECT_FALSE(options.alphaAsJpeg);
        options.alphaAsJpeg = true;
    }
}

TEST_F(PluginTest, SliderPositionsBecomeTheQualitiesOfTheWrittenJpegStreams) {
    const struct {
        int imagePosition, imageQuality, alphaPosition, alphaQuality;
    } rows[] = {{75, 75, 67, 66}, {67, 66, 100, 100}, {100, 100, 0, 1}, {0, 1, 53, 52}, {1, 1, 2, 1}};
    const Bytes grey = Plane(16, 16, 1);
    const Bytes alpha = Plane(16, 16, 2);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.imagePosition);
        FakeFormatHost host;
        host.SetDocument(plugInModeGrayScale, 16, 16, {grey, alpha});
        const std::string actions = "trackbar 672 " + std::to_string(row.imagePosition) + "; click 670; trackbar 673 " +
                                    std::to_string(row.alphaPosition) + "; ok";
        const Bytes written = WriteThroughThePlugin(host, actions.c_str());
        EXPECT_EQ(ChunkNamed(written, "JDAT"), jngtest::EncodeJpeg(grey, 16, 16, 1, JCS_GRAYSCALE, row.imageQuality));
        EXPECT_EQ(ChunkNamed(written, "JDAA"), jngtest::EncodeJpeg(alpha, 16, 16, 1, JCS_GRAYSCALE, row.alphaQuality));
    }
}

TEST_F(PluginTest, DialogsArePlacedOverTheActiveWindow) {
    HWND main = CreateWindowEx(0, "host", "host", WS_POPUP | WS_VISIBLE, 100, 50, 1000, 600, nullptr, 0, nullptr,
                               nullptr);
    FakeFormatHost host;
    host.SetDocument(plugInModeRGBColor, 8, 8, {});
    ASSERT_EQ(host.Call(formatSelectorOptionsStart), noErr);
    ASSERT_EQ(host.Call(formatSelectorAbout), noErr);
    DestroyWindow(main);
    const auto& dialogs = script::dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    // Centred across, the top a third down less half the height, both in
    // pixels that go through whole dialog units (8 x 16 pixels of base).
    const auto throughUnits = [](int pixels, int base, int units) { return pixels * units / base * base / units; };
    const RECT options = dialogs[0].opened.rect;
    EXPECT_EQ(options.left, 100 + throughUnits((1000 - 400) / 2, 8, 4));
    EXPECT_EQ(options.top, 50 + throughUnits(600 / 3 - 180 / 2, 16, 8));
    const RECT about = dialogs[1].opened.rect;
    EXPECT_EQ(about.left, 100 + throughUnits((1000 - 460) / 2, 8, 4));
    EXPECT_EQ(about.top, 50 + throughUnits(600 / 3 - 250 / 2, 16, 8));
    EXPECT_EQ(about.top, 124);
}

// ---- the About box

TEST_F(PluginTest, AboutBoxShowsTheTextAndClosesOnClicksAndKeys) {
    // The About text must start with this title line and end with this chunk list.
    const std::string text = kAboutText;
    EXPECT_EQ(text.rfind("JNG File Format Plug-In [v0.8] (April, 2005)\n\n", 0), 0u);
    const std::string ending =
        "This plug-in doesn't support the following ancillary chunks (so don't blame me if you get unexpected "
        "results):\n\tbKGD, cHRM, gAMA, iCCP, iTXt, sRGB, pHYs, oFFs, sCAL, tEXt, tIME, zTXt.";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);

    // Mouse clicks anywhere, Enter, Escape or an empty action list all close the box with noErr,
    // and every queued action is consumed.
    for (const char* close : {"leftclick 30 40", "rightclick 200 100", "key enter", "key escape", ""}) {
        SCOPED_TRACE(close);
        script::clearRecords();
        script::queueActions(script::parseActions(close));
        FakeFormatHost host;
        EXPECT_EQ(host.Call(formatSelectorAbout), noErr);
        ASSERT_EQ(script::dialogs().size(), 1u);
        const script::DialogRecord& shown = script::dialogs().back();
        EXPECT_TRUE(shown.notes.empty());
        EXPECT_EQ(script::pendingActions(), 0u);
        EXPECT_EQ(shown.opened.title, "About JNG File Format Plugin");
        EXPECT_EQ(shown.opened.rect.right - shown.opened.rect.left, 460);
        EXPECT_EQ(shown.opened.rect.bottom - shown.opened.rect.top, 250);
        ASSERT_EQ(shown.opened.controls.size(), 1u);
        const script::ControlState& label = shown.opened.controls[0];
        EXPECT_EQ(label.className, "STATIC");
        EXPECT_EQ(label.style, 0x50000001u);
        EXPECT_EQ(label.text, text);
        // The label fills the 460 × 250 box with a 5-pixel margin on each side.
        EXPECT_EQ(label.rect.left, 5);
        EXPECT_EQ(label.rect.top, 5);
        EXPECT_EQ(label.rect.right, 455);
        EXPECT_EQ(label.rect.bottom, 245);
        ASSERT_TRUE(label.font.has_value());
        EXPECT_EQ(label.font->face, "Arial");
    }
    // The about box needs no record.
    int16_t result = 1;
    // The About selector succeeds even with a null record.
    PluginMain(formatSelectorAbout, nullptr, nullptr, &result);
    EXPECT_EQ(result, noErr);
}

}  // namespace
