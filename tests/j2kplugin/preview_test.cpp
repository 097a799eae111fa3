// The options dialog's preview: what the preview area shows for lossless and
// lossy settings, against the same rectangle coded through the codec's own
// interface, and the rectangle dragged around and kept inside the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "image_planes.h"
#include "jp2_codec.h"
#include "platform/kernel.h"
#include "platform/script_backend.h"
#include "save_support.h"

namespace {

using namespace savetest;
using testhost::TestHost;
namespace script = platform::script;

constexpr int kPreviewArea = 1057;
// The preview area: 236 x 120 dialog units of 2 x 2 pixels.
constexpr int32_t kAreaWidth = 472;
constexpr int32_t kAreaHeight = 240;

// A region in image pixels: its left and top offset and its width and height.
struct Rectangle {
    int32_t left, top, width, height;
};

// The picture the dialog last painted into the preview area.
const script::PaintedPixels* previewPicture() {
    // Returns a paint recorded for the preview area in the last dialog, or null if that area was
    // never painted.
    for (const script::PaintedPixels& paint : script::dialogs().back().paints) {
        if (paint.controlId == kPreviewArea) return &paint;
    }
    return nullptr;
}

// The rectangle's samples of the shown planes, interleaved as the area shows them.
std::vector<uint8_t> documentPixels(const Document& document, const Rectangle& r, int channels) {
    std::vector<uint8_t> pixels;
    // Walks rows, then columns, then channels, so RGB comes out as R, G, B for each pixel, with
    // samples narrowed to 8 bits.
    for (int32_t y = r.top; y < r.top + r.height; ++y) {
        for (int32_t x = r.left; x < r.left + r.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                pixels.push_back(static_cast<uint8_t>(
                    document.planes[static_cast<std::size_t>(c)][static_cast<std::size_t>(y) * document.width + x]));
            }
        }
    }
    return pixels;
}

// Context shared by both callbacks: the output bytes as they grow and the document rectangle being
// coded.
struct Coded {
    std::vector<uint8_t> bytes;
    const Document* document;
    Rectangle rectangle;
};

// The encoder's y and x are relative to the rectangle, so they are shifted by its top and left to
// index the full-width plane.
int32_t codedInput(void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* coded = static_cast<Coded*>(context);
    const Document& document = *coded->document;
    auto* out = static_cast<uint8_t*>(samples);
    for (uint32_t i = 0; i < count; ++i) {
        std::size_t at =
            static_cast<std::size_t>(coded->rectangle.top + y) * document.width + coded->rectangle.left + x + i;
        out[i] = static_cast<uint8_t>(document.planes[component][at]);
    }
    return 0;
}

int32_t codedOutput(const void* bytes, uint32_t offset, uint32_t count, void* context) {
    auto* coded = static_cast<Coded*>(context);
    // The buffer grows to cover offset + count before the copy, so the codec may write at any
    // offset, including past bytes it has not written yet.
    if (coded->bytes.size() < offset + count) coded->bytes.resize(offset + count);
    std::memcpy(coded->bytes.data() + offset, bytes, count);
    return 0;
}

// The rectangle compressed as a codestream at `target` bytes with the 9/7
// filter and 5 levels, then decoded, both through the codec's interface.
std::vector<uint8_t> codedPixels(const Document& document, const Rectangle& r, uint64_t target, int channels) {
    Coded coded{{}, &document, r};
    JP2_Compress_Handle encoder = nullptr;
    // Applies one property with the same trailing arguments on every call, and reports a failed
    // set together with the property id.
    auto all = [&](int32_t property, JP2_Property_Value value) {
        EXPECT_EQ(JP2_Compress_SetProp(encoder, property, value, -1, 65535), 0) << property;
    };
    EXPECT_EQ(
        JP2_Compress_Start(&encoder, nullptr, nullptr, nullptr, nullptr, static_cast<int32_t>(document.planes.size())),
        0);
    // IsJP2File set to 0 gives a bare codestream, which decodeImage then reads back.
    all(JP2_Prop_IsJP2File, 0);
    all(JP2_Prop_InputCallback, reinterpret_cast<JP2_Property_Value>(codedInput));
    all(JP2_Prop_InputContext, reinterpret_cast<JP2_Property_Value>(&coded));
    all(JP2_Prop_OutputCallback, reinterpret_cast<JP2_Property_Value>(codedOutput));
    all(JP2_Prop_OutputContext, reinterpret_cast<JP2_Property_Value>(&coded));
    all(JP2_Prop_Width, r.width);
    all(JP2_Prop_Height, r.height);
    all(JP2_Prop_BitDepth, 8);
    all(JP2_Prop_ColourSpace, channels == 1 ? JP2_ColourSpace_Grey : JP2_ColourSpace_Colour);
    all(JP2_Prop_Reversible, 0);
    all(JP2_Prop_Levels, 5);
    all(JP2_Prop_TargetSize, static_cast<JP2_Property_Value>(target));
    EXPECT_EQ(JP2_Compress_Image(encoder), 0);
    EXPECT_EQ(JP2_Compress_End(encoder), 0);
    testsupport::DecodeResult decoded = testsupport::decodeImage(coded.bytes);
    EXPECT_EQ(decoded.imageStatus, 0);
    std::vector<uint8_t> pixels;
    // Interleaves the decoded planes the same way documentPixels does, so the two vectors compare
    // element for element.
    for (std::size_t i = 0; i < static_cast<std::size_t>(r.width) * r.height; ++i) {
        for (int c = 0; c < channels; ++c) pixels.push_back(static_cast<uint8_t>(decoded.planes[c].samples[i]));
    }
    return pixels;
}

class Preview : public ::testing::Test {
   protected:
    void SetUp() override {
        script::clearRecords();
        script::clearActions();
    }

    // Options start with the dialog shown, `actions` played and the dialog confirmed.
    void show(TestHost& host, const Document& document, const std::vector<DescriptorItem>& played,
              const std::string& actions) {
        // The played items preset the options before the dialog opens. The ASSERT returns only
        // from show, so a failing chooseOptions still lets the calling test go on to its own
        // checks.
        host.setDocument(document);
        host.play(played, plugInDialogDisplay);
        script::queueActions(script::parseActions(actions));
        ASSERT_EQ(chooseOptions(host), noErr);
    }
};

// The lossless preview is the top-left 472 x 240 pixels of the document, unchanged, at three bytes
// per pixel.
TEST_F(Preview, LosslessShowsTheDocumentsOwnPixels) {
    Document document = pattern(plugInModeRGBColor, 8, 600, 300, 3);
    TestHost host({});
    show(host, document, {mode(kLossless)}, "click 1041");
    const script::PaintedPixels* picture = previewPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, kAreaWidth);
    EXPECT_EQ(picture->height, kAreaHeight);
    EXPECT_EQ(picture->bytesPerPixel, 3);
    EXPECT_EQ(picture->pixels, documentPixels(document, {0, 0, kAreaWidth, kAreaHeight}, 3));
}

// The byte budget handed to the encoder for the rectangle.
struct LossyCase {
    const char* name;
    std::vector<DescriptorItem> played;
    Document document;
    uint64_t target;  // the rectangle's share of the file
};

void PrintTo(const LossyCase& c, std::ostream* out) { *out << c.name; }

class LossyPreview : public Preview, public ::testing::WithParamInterface<LossyCase> {};

TEST_P(LossyPreview, EqualsTheRectangleCodedAndDecodedWithTheSameSettings) {
    const LossyCase& c = GetParam();
    TestHost host({});
    show(host, c.document, c.played, "click 1041");
    const script::PaintedPixels* picture = previewPicture();
    ASSERT_NE(picture, nullptr);
    // Documents with three or more planes compare three channels; the others compare one.
    int channels = c.document.planes.size() >= 3 ? 3 : 1;
    // The rectangle takes the area's size, cut down to the image when the image is smaller (90 x
    // 70 in the grey case).
    Rectangle r{0, 0, std::min(kAreaWidth, c.document.width), std::min(kAreaHeight, c.document.height)};
    EXPECT_EQ(picture->width, r.width);
    EXPECT_EQ(picture->height, r.height);
    std::vector<uint8_t> expected = codedPixels(c.document, r, c.target, channels);
    EXPECT_EQ(picture->pixels, expected);
    // The lossy picture must also differ from the source, so a preview that skipped coding would
    // fail.
    EXPECT_NE(picture->pixels, documentPixels(c.document, r, channels));
}

// Rate20 works out as 339840 / 20 = 16992. In the grey case, 90 x 70 = 6300 bytes at rate 200
// gives 31 bytes, which is raised to the 400-byte floor.
INSTANTIATE_TEST_SUITE_P(
    Settings, LossyPreview,
    ::testing::Values(
        // 472 x 240 x 3 = 339840 bytes in the rectangle.
        LossyCase{"Rate20", {integer(kRate, 20)}, pattern(plugInModeRGBColor, 8, 600, 300, 3), 16992},
        LossyCase{"Quality90", {integer(kQuality, 90)}, pattern(plugInModeRGBColor, 8, 600, 300, 3), 6664},
        // 540000 bytes in the image: 339840 x (20000 - 120) / 540000 + 150.
        LossyCase{"Size20000", {integer(kSize, 20000)}, pattern(plugInModeRGBColor, 8, 600, 300, 3), 12661},
        // A small grey image is the rectangle whole; the target never goes below 400 bytes.
        LossyCase{"SmallGreyAtLeast400Bytes", {integer(kRate, 200)}, pattern(plugInModeGrayScale, 8, 90, 70, 1), 400}),
    [](const auto& info) { return std::string(info.param.name); });

struct PanCase {
    const char* name;
    const char* actions;
    Rectangle shown;
};

void PrintTo(const PanCase& c, std::ostream* out) { *out << c.actions; }

class Panning : public Preview, public ::testing::WithParamInterface<PanCase> {};

TEST_P(Panning, DraggingMovesTheRectangleWithinTheImage) {
    // The document has two planes, but only the first is shown, at one byte per pixel.
    Document document = pattern(plugInModeGrayScale, 8, 600, 300, 2);
    TestHost host({});
    show(host, document, {mode(kLossless)}, GetParam().actions);
    const script::PaintedPixels* picture = previewPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->bytesPerPixel, 1);
    EXPECT_EQ(picture->pixels, documentPixels(document, GetParam().shown, 1));
}

// In a 600 x 300 image the rectangle's left ranges over 0..128 and its top over 0..60. A drag of
// -500 therefore stops at (128, 60). Dragging -60, -20 and then +100, +100 would reach (-40, -80),
// which is clamped to (0, 0). A left click at 5, 5 falls outside the area and moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Drags, Panning,
    ::testing::Values(
        PanCase{"Opening", "click 1041", {0, 0, 472, 240}},
        // Dragging the picture left and up shows what lies right and below.
        PanCase{"LeftAndUp", "click 1041; drag 1057 -50 -30", {50, 30, 472, 240}},
        PanCase{"ClampedAtTheRightAndBottom", "click 1041; drag 1057 -500 -500", {128, 60, 472, 240}},
        PanCase{"ClampedAtTheLeftAndTop", "click 1041; drag 1057 -60 -20; drag 1057 100 100", {0, 0, 472, 240}},
        PanCase{"OutsideTheAreaNothingMoves", "click 1041; leftclick 5 5", {0, 0, 472, 240}}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts global memory blocks before the host is created and after it goes out of scope. Every
// buffer from opening, dragging and reopening the preview must be freed by then, and no lock on
// the data block may remain.
TEST_F(Preview, TheBuffersGoWhenTheOptionsAreChosen) {
    SIZE_T before = GlobalBlocksInUse();
    {
        TestHost host({});
        show(host, pattern(plugInModeRGBColor, 8, 120, 90, 3), {integer(kRate, 30)},
             "click 1041; drag 1057 -10 -10; click 107; click 1041");
        EXPECT_EQ(host.dataLocks(), 0);
    }
    EXPECT_EQ(GlobalBlocksInUse(), before);
}

}  // namespace
