// Save options through scripting: the descriptor a host plays back, read key
// by key in its order, the play modes, and the descriptor recorded at write
// finish; the estimate; the first-use values kept in the document's record.
#include <gtest/gtest.h>

#include <string>

#include "platform/script_backend.h"
#include "save_support.h"

namespace {

using namespace savetest;
using testhost::TestHost;
namespace script = platform::script;

// Describes one scripted run: the items the host plays, the play mode, the expected result,
// whether a dialog shows, and the descriptor recorded at write finish.
struct ScriptedCase {
    const char* name;
    std::vector<DescriptorItem> played;
    int16_t playMode;
    int16_t result;
    bool dialogShown;
    std::vector<DescriptorItem> recorded;  // at write finish, when the options were taken
};

// Lets gtest name a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const ScriptedCase& c, std::ostream* out) { *out << c.name; }

class ScriptedOptions : public ::testing::TestWithParam<ScriptedCase> {
   protected:
    void SetUp() override {
        script::clearRecords();
        // Records and scripted dialog actions are both cleared, so a case never sees the previous
        // case's dialogs or messages.
        script::clearActions();
    }
};

TEST_P(ScriptedOptions, ChooseTheOptionsTheDescriptorLeaves) {
    const ScriptedCase& c = GetParam();
    TestHost host({});
    // The document is a 40×30 8-bit RGB image with three planes.
    host.setDocument(pattern(plugInModeRGBColor, 8, 40, 30, 3));
    host.play(c.played, c.playMode);
    EXPECT_EQ(chooseOptions(host), c.result);
    EXPECT_EQ(script::dialogs().size(), c.dialogShown ? 1u : 0u);
    // The played descriptor is the plug-in's to dispose of once read.
    EXPECT_EQ(host.record.descriptorParameters->descriptor, nullptr);
    // A failing case chose nothing, so there is nothing to record.
    if (c.result != noErr) return;
    EXPECT_EQ(host.call(formatSelectorWriteFinish), noErr);
    // Recorded items keep a fixed order: mode, then the lossy value if there is one, then format;
    // lossless records no value.
    EXPECT_EQ(host.recorded, c.recorded);
}

// With nothing played, the options are lossy at rate 10 in JP2 format.
const std::vector<DescriptorItem> kFirstUse = {mode(kLossy), integer(kRate, 10), format(kJp2)};

// A played quality, rate or size makes the choice lossy, and a later value replaces an earlier
// one. Lossy played after a value drops that value. Out-of-range values (rate 0, quality 101, size
// 999) and wrongly typed values leave a silent choice incomplete with 105. Don't-display shows the
// dialog only when something is missing, while display always shows it.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, ScriptedOptions,
    ::testing::Values(
        ScriptedCase{"NothingPlayedKeepsTheFirstUseValues", {}, plugInDialogSilent, noErr, false, kFirstUse},
        ScriptedCase{"Lossless", {mode(kLossless)}, plugInDialogSilent, noErr, false, {mode(kLossless), format(kJp2)}},
        ScriptedCase{"AQualityMakesItLossy",
                     {integer(kQuality, 75)},
                     plugInDialogSilent,
                     noErr,
                     false,
                     {mode(kLossy), integer(kQuality, 75), format(kJp2)}},
        ScriptedCase{"SizeAndCodestream",
                     {mode(kLossy), integer(kSize, 50000), format(kCodestream)},
                     plugInDialogSilent,
                     noErr,
                     false,
                     {mode(kLossy), integer(kSize, 50000), format(kCodestream)}},
        ScriptedCase{"TheLastValueWins",
                     {integer(kQuality, 30), integer(kRate, 40)},
                     plugInDialogSilent,
                     noErr,
                     false,
                     {mode(kLossy), integer(kRate, 40), format(kJp2)}},
        ScriptedCase{"LosslessAfterAValue",
                     {mode(kLossy), integer(kQuality, 50), mode(kLossless)},
                     plugInDialogSilent,
                     noErr,
                     false,
                     {mode(kLossless), format(kJp2)}},
        ScriptedCase{"SilentLossyWithoutAValueIsIncomplete", {mode(kLossy)}, plugInDialogSilent, 105, false, {}},
        ScriptedCase{
            "LossyAfterTheValueAwaitsAnother", {integer(kRate, 20), mode(kLossy)}, plugInDialogSilent, 105, false, {}},
        ScriptedCase{"AValueOfTheWrongTypeIsIncomplete",
                     {DescriptorItem{kRate, kModeType, 20}},
                     plugInDialogSilent,
                     105,
                     false,
                     {}},
        ScriptedCase{"ARateOfZeroIsIncomplete", {integer(kRate, 0)}, plugInDialogSilent, 105, false, {}},
        ScriptedCase{"AQualityAbove100IsIncomplete", {integer(kQuality, 101)}, plugInDialogSilent, 105, false, {}},
        ScriptedCase{"ASizeBelow1000IsIncomplete", {integer(kSize, 999)}, plugInDialogSilent, 105, false, {}},
        ScriptedCase{"ASizeBeyondTheSamplesIsTaken",
                     {integer(kSize, 1000000)},
                     plugInDialogSilent,
                     noErr,
                     false,
                     {mode(kLossy), integer(kSize, 1000000), format(kJp2)}},
        ScriptedCase{"DontDisplayShowsTheDialogForWhatIsMissing",
                     {mode(kLossy)},
                     plugInDialogDontDisplay,
                     noErr,
                     true,
                     kFirstUse},
        ScriptedCase{"DontDisplayWithEverythingShowsNothing",
                     {integer(kRate, 20)},
                     plugInDialogDontDisplay,
                     noErr,
                     false,
                     {mode(kLossy), integer(kRate, 20), format(kJp2)}},
        ScriptedCase{"DisplayShowsTheDialogWithThePlayedValues",
                     {integer(kRate, 20)},
                     plugInDialogDisplay,
                     noErr,
                     true,
                     {mode(kLossy), integer(kRate, 20), format(kJp2)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveScripting, ASilentIncompleteWriteStartsNoEncoderAndWritesNothing) {
    TestHost host({});
    host.setDocument(pattern(plugInModeGrayScale, 8, 16, 16, 1));
    host.play({mode(kLossy)}, plugInDialogSilent);
    host.call(formatSelectorWritePrepare);
    // A silent, incomplete choice fails write start with 105 before any piece is requested or any
    // byte is written, and shows no message box.
    EXPECT_EQ(host.call(formatSelectorWriteStart), 105);
    EXPECT_TRUE(host.pieces.empty());
    EXPECT_TRUE(host.fileBytes().empty());
    EXPECT_TRUE(script::messageBoxes().empty());
}

TEST(SaveScripting, HostsOtherThanTheEditorGetTheDialogAndNoDescriptor) {
    script::clearRecords();
    TestHost host({});
    // For a host signed 'PSPI', the dialog shows even in silent mode, the played descriptor is
    // left in place, and no descriptor is written at finish.
    host.record.hostSig = HOST_FOUR_CHAR_CODE('P', 'S', 'P', 'I');
    host.setDocument(pattern(plugInModeGrayScale, 8, 16, 16, 1));
    host.play({mode(kLossless)}, plugInDialogSilent);
    EXPECT_EQ(chooseOptions(host), noErr);
    EXPECT_EQ(script::dialogs().size(), 1u);
    EXPECT_NE(host.record.descriptorParameters->descriptor, nullptr);
    host.call(formatSelectorWriteFinish);
    EXPECT_EQ(host.descriptorsWritten, 0);
}

TEST(SaveScripting, TheRecordKeepsTheLastChoiceForTheNextSaveOfTheDocument) {
    TestHost host({});
    host.setDocument(pattern(plugInModeGrayScale, 8, 16, 16, 1));
    host.play({integer(kQuality, 60), format(kCodestream)}, plugInDialogSilent);
    ASSERT_EQ(chooseOptions(host), noErr);
    // The first choice has already disposed of the descriptor, so this one plays nothing; the
    // options kept in the document's record carry over.
    host.record.descriptorParameters->playInfo = plugInDialogSilent;
    ASSERT_EQ(chooseOptions(host), noErr);
    host.call(formatSelectorWriteFinish);
    EXPECT_EQ(host.recorded, (std::vector<DescriptorItem>{mode(kLossy), integer(kQuality, 60), format(kCodestream)}));
}

TEST(SaveScripting, TheEstimateIsTheSamplesAsTheyAre) {
    struct Case {
        int16_t mode, depth;
        int32_t width, height;
        std::size_t planes;
        int32_t bytes;
    } cases[] = {
        {plugInModeGrayScale, 8, 13, 7, 1, 13 * 7},
        {plugInModeRGBColor, 8, 13, 7, 4, 13 * 7 * 4},
        {plugInModeRGB48, 16, 13, 7, 3, 26 * 7 * 3},
        // Beyond what the record's figures hold: the most they hold.
        {plugInModeRGB48, 16, 32767, 32767, 16, INT32_MAX},
    };
    // The estimate is width × height × planes × bytes per sample; 16-bit modes use two bytes, so
    // 13 × 7 × 3 at 16 bits gives 26 × 7 × 3 = 546.
    for (const Case& c : cases) {
        TestHost host({});
        host.record.imageMode = c.mode;
        host.record.depth = c.depth;
        host.record.imageSize.h = c.width;
        host.record.imageSize.v = c.height;
        host.record.planes = static_cast<int16_t>(c.planes);
        host.call(formatSelectorEstimatePrepare);
        EXPECT_EQ(host.call(formatSelectorEstimateStart), noErr);
        // 32767 × 32767 × 16 planes × 2 bytes is far beyond an int32, so the figure is clamped to
        // INT32_MAX. Min and max get the same figure, and no data buffer is left in the record.
        EXPECT_EQ(host.record.minDataBytes, c.bytes) << c.width << " x " << c.planes;
        EXPECT_EQ(host.record.maxDataBytes, c.bytes);
        EXPECT_EQ(host.record.data, nullptr);
    }
}

TEST(SaveScripting, WithoutTheHostsServicesNothingIsChosen) {
    script::clearRecords();
    TestHost host({});
    host.setDocument(pattern(plugInModeGrayScale, 8, 16, 16, 1));
    // Without advance state, options start, estimate start and write start each return
    // userCanceledErr and show one message box, three in all, and no dialog opens.
    host.record.advanceState = nullptr;
    for (int16_t selector : {formatSelectorOptionsStart, formatSelectorEstimateStart, formatSelectorWriteStart}) {
        EXPECT_EQ(host.call(selector), userCanceledErr) << selector;
    }
    EXPECT_TRUE(script::dialogs().empty());
    EXPECT_EQ(script::messageBoxes().size(), 3u);
}

}  // namespace
