// The options dialog through the script backend: user actions played into
// dialog 141 against what it shows, and what OK and Cancel leave in the
// save options.
#include <gtest/gtest.h>

#include <string>

#include "platform/resources.h"
#include "platform/script_backend.h"
#include "save_support.h"

namespace {

using namespace savetest;
using testhost::TestHost;
namespace script = platform::script;

// Control ids in dialog 141, the same numbers the scripted actions name (as in "click 102" or
// "type 1098 ..."). They cover the two mode radios, the three value radios with their edits and
// spin buttons, the codestream check box, the preview and default buttons, the preview area and
// the logo.
enum {
    kLossless = 102,
    kLossy = 103,
    kRateRadio = 104,
    kQualityRadio = 107,
    kSizeRadio = 108,
    kQualityEdit = 1097,
    kRateEdit = 1098,
    kSizeEdit = 1100,
    kRateSpin = 1106,
    kSizeSpin = 1107,
    kQualitySpin = 1108,
    kCodestreamCheck = 1109,
    kPreviewButton = 1041,
    kDefaultButton = 1032,
    kPreviewArea = 1057,
    kLogo = 1099
};

// The texts the dialog puts in its error message boxes, compared byte for byte, including the
// trailing space on the quality and size texts.
constexpr char kRateMessage[] = "Степень сжатия неверна, она должна быть от 1 до 999.";
constexpr char kQualityMessage[] = "Качество неверно, должно быть от 1 до 100. ";
constexpr char kSizeMessage[] = "Размер файла неверен, должен быть больше 1000 байт. ";

// 100 x 100 RGB: 30000 bytes uncompressed, so the size field opens at 3000.
Document rgb100() { return pattern(plugInModeRGBColor, 8, 100, 100, 3); }

// Every test starts with no recorded dialogs or message boxes, no queued actions and the neutral
// UI language. TearDown resets the language again, so a test that switches it cannot affect the
// next one.
class OptionsDialog : public ::testing::Test {
   protected:
    void SetUp() override {
        script::clearRecords();
        script::clearActions();
        SetThreadUILanguage(kLanguageNeutral);
    }
    void TearDown() override {
        script::clearActions();
        SetThreadUILanguage(kLanguageNeutral);
    }

    // Runs options start with the dialog shown and `actions` played into it.
    int16_t run(TestHost& host, const std::string& actions) {
        host.record.descriptorParameters->playInfo = plugInDialogDisplay;
        // The actions are queued before chooseOptions, so the backend plays them into the dialog
        // once it opens.
        script::queueActions(script::parseActions(actions));
        return chooseOptions(host);
    }

    const script::DialogRecord& dialog() const { return script::dialogs().back(); }
    // The state after the last played action, or the opening state when no action was played.
    const script::DialogSnapshot& last() const {
        return dialog().afterActions.empty() ? dialog().opened : dialog().afterActions.back();
    }

    // What the host records for the options chosen.
    std::vector<DescriptorItem> chosen(TestHost& host) {
        // Write finish makes the host record the chosen options as descriptor items, which are
        // then read back from host.recorded.
        host.call(formatSelectorWriteFinish);
        return host.recorded;
    }
};

// First use opens lossy at rate 10 with the JP2 format, and only the rate edit is enabled. The
// size field shows 3000, the 30000 uncompressed bytes divided by rate 10, and quality shows 80.
TEST_F(OptionsDialog, OpensWithTheFirstUseValuesCompactAndCentred) {
    TestHost host({});
    host.setDocument(rgb100());
    ASSERT_EQ(run(host, ""), noErr);
    const script::DialogSnapshot& opened = dialog().opened;
    EXPECT_EQ(dialog().templateId, 141);
    EXPECT_EQ(opened.title, "Параметры JPEG 2000");
    struct Expected {
        int id;
        const char* text;
        bool enabled, checked;
    } expected[] = {
        {kLossless, nullptr, true, false},        {kLossy, nullptr, true, true},
        {kRateRadio, nullptr, true, true},        {kSizeRadio, nullptr, true, false},
        {kQualityRadio, nullptr, true, false},    {kRateEdit, "10", true, false},
        {kSizeEdit, "3000", false, false},        {kQualityEdit, "80", false, false},
        {kCodestreamCheck, nullptr, true, false}, {kPreviewButton, nullptr, true, false},
    };
    // A null text skips the text check for radios and buttons, while the enabled and checked flags
    // are compared for every listed control.
    for (const Expected& e : expected) {
        auto control = opened.control(e.id);
        ASSERT_TRUE(control) << e.id;
        if (e.text) {
            EXPECT_EQ(control->text, e.text) << e.id;
        }
        EXPECT_EQ(control->enabled, e.enabled) << e.id;
        EXPECT_EQ(control->checked, e.checked) << e.id;
    }
    // 273 x 170 dialog units of 2 x 2 pixels, in the middle of a 1280 x 1024 screen.
    EXPECT_EQ(opened.rect.right - opened.rect.left, 546);
    EXPECT_EQ(opened.rect.bottom - opened.rect.top, 340);
    // Centred: left is (1280 - 546) / 2 = 367 and top is (1024 - 340) / 2 = 342. The preview area
    // starts hidden, which is what keeps the dialog at this compact height.
    EXPECT_EQ(opened.rect.left, (1280 - 546) / 2);
    EXPECT_EQ(opened.rect.top, (1024 - 340) / 2);
    EXPECT_FALSE(opened.control(kPreviewArea)->visible);
    EXPECT_EQ(opened.control(kRateSpin)->rangeMin, 1);
    EXPECT_EQ(opened.control(kRateSpin)->rangeMax, 999);
    // The size spin runs from 1000 up to the uncompressed size, 100 x 100 x 3 = 30000 bytes.
    EXPECT_EQ(opened.control(kSizeSpin)->rangeMin, 1000);
    EXPECT_EQ(opened.control(kSizeSpin)->rangeMax, 30000);
    EXPECT_EQ(opened.control(kQualitySpin)->rangeMin, 1);
    EXPECT_EQ(opened.control(kQualitySpin)->rangeMax, 100);
    // The low four bits of a button style hold its type, so OK must be the default push button.
    EXPECT_EQ(opened.control(IDOK)->style & 0x0F, static_cast<unsigned long>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(opened.control(kLogo)->bitmapWidth, 64);
    EXPECT_EQ(opened.control(kLogo)->bitmapHeight, 64);
    // Confirming the opening values records lossy mode, rate 10 and JP2, with no size or quality
    // item.
    EXPECT_EQ(chosen(host), (std::vector<DescriptorItem>{mode(savetest::kLossy), integer(kRate, 10), format(kJp2)}));
}

// The thread UI language is switched before the dialog opens, which selects the German title and
// control texts.
TEST_F(OptionsDialog, SpeaksGermanWhenTheHostDoes) {
    SetThreadUILanguage(kLanguageGerman);
    TestHost host({});
    host.setDocument(rgb100());
    run(host, "");
    EXPECT_EQ(dialog().opened.title, "JPEG 2000-Optionen");
    EXPECT_EQ(dialog().opened.control(kLossless)->text, "Verlustfrei");
}

// Each case lists which of the nine value controls are enabled after its actions; every other one
// of the nine must be disabled.
struct EnablingCase {
    const char* name;
    const char* actions;
    std::vector<int> enabled;  // of the radios, edits and spins of the three values
};

class Enabling : public OptionsDialog, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(Enabling, FollowsTheMode) {
    TestHost host({});
    host.setDocument(rgb100());
    run(host, GetParam().actions);
    for (int id : {kRateRadio, kSizeRadio, kQualityRadio, kRateEdit, kSizeEdit, kQualityEdit, kRateSpin, kSizeSpin,
                   kQualitySpin}) {
        // A control is expected to be enabled only if the case lists it.
        bool expected = std::find(GetParam().enabled.begin(), GetParam().enabled.end(), id) != GetParam().enabled.end();
        EXPECT_EQ(last().control(id)->enabled, expected) << id;
    }
}

// Lossless disables all nine controls. Each lossy choice enables the three value radios plus the
// edit and spin of its own value. The Rate case clicks lossless and then lossy, so rate mode comes
// back from the lossless state rather than staying as it opened.
INSTANTIATE_TEST_SUITE_P(
    Modes, Enabling,
    ::testing::Values(
        EnablingCase{"Lossless", "click 102", {}},
        EnablingCase{"Rate", "click 102; click 103", {kRateRadio, kSizeRadio, kQualityRadio, kRateEdit, kRateSpin}},
        EnablingCase{"Size", "click 108", {kRateRadio, kSizeRadio, kQualityRadio, kSizeEdit, kSizeSpin}},
        EnablingCase{"Quality", "click 107", {kRateRadio, kSizeRadio, kQualityRadio, kQualityEdit, kQualitySpin}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpinCase {
    const char* name;
    const char* actions;
    int edit, spin;
    const char* text;
};

// With this, gtest prints a failing case's actions rather than the struct's raw bytes.
void PrintTo(const SpinCase& c, std::ostream* out) { *out << c.actions; }

class Spins : public OptionsDialog, public ::testing::WithParamInterface<SpinCase> {};

// After the typing and the spin click, the edit text and the spin position must agree, and no
// action may be refused with a note.
TEST_P(Spins, StepWithinTheRange) {
    TestHost host({});
    host.setDocument(rgb100());
    run(host, GetParam().actions);
    EXPECT_EQ(last().control(GetParam().edit)->text, GetParam().text);
    EXPECT_EQ(std::to_string(last().control(GetParam().spin)->position), GetParam().text);
    EXPECT_TRUE(dialog().notes.empty());
}

// Rate steps move to the next multiple of ten (25 up gives 30, 25 down gives 20, 1 up gives 10)
// and stay within 1..999 (10 down gives 1, 995 up gives 999). Size steps by 100 from four digits
// (1000 to 1100) and by 1000 from five digits (12345 to 13345), stopping at 30000. Quality stops
// at 1 and 100.
INSTANTIATE_TEST_SUITE_P(
    Steps, Spins,
    ::testing::Values(
        SpinCase{"RateUpFromTheOpeningValue", "spin 1106 up", kRateEdit, kRateSpin, "20"},
        SpinCase{"RateUpSnapsToTens", "type 1098 25; spin 1106 up", kRateEdit, kRateSpin, "30"},
        SpinCase{"RateDownSnapsToTens", "type 1098 25; spin 1106 down", kRateEdit, kRateSpin, "20"},
        SpinCase{"RateUpFromTheBottom", "type 1098 1; spin 1106 up", kRateEdit, kRateSpin, "10"},
        SpinCase{"RateDownStopsAtTheBottom", "type 1098 10; spin 1106 down", kRateEdit, kRateSpin, "1"},
        SpinCase{"RateUpStopsAtTheTop", "type 1098 995; spin 1106 up", kRateEdit, kRateSpin, "999"},
        SpinCase{"RateDownFromTheTop", "type 1098 999; spin 1106 down", kRateEdit, kRateSpin, "990"},
        SpinCase{"QualityUpStopsAtTheTop", "click 107; type 1097 95; spin 1108 up", kQualityEdit, kQualitySpin, "100"},
        SpinCase{"QualityDownStopsAtTheBottom", "click 107; type 1097 5; spin 1108 down", kQualityEdit, kQualitySpin,
                 "1"},
        SpinCase{"SizeDownStopsAtTheBottom", "click 108; type 1100 1000; spin 1107 down", kSizeEdit, kSizeSpin, "1000"},
        SpinCase{"SizeUpByHundredsFromFourDigits", "click 108; type 1100 1000; spin 1107 up", kSizeEdit, kSizeSpin,
                 "1100"},
        SpinCase{"SizeUpByThousandsFromFiveDigits", "click 108; type 1100 12345; spin 1107 up", kSizeEdit, kSizeSpin,
                 "13345"},
        SpinCase{"SizeUpStopsAtTheUncompressedSize", "click 108; type 1100 29950; spin 1107 up", kSizeEdit, kSizeSpin,
                 "30000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case ends with an action the dialog refuses; the test appends a cancel after it.
struct ValidationCase {
    const char* name;
    const char* actions;  // the last one is refused
    const char* message;
    int focused;
    int checkedRadio;  // the mode's radio after the refusal
};

void PrintTo(const ValidationCase& c, std::ostream* out) { *out << c.actions; }

class Validation : public OptionsDialog, public ::testing::WithParamInterface<ValidationCase> {};

// A refused value brings up one message box and moves focus to the bad field while the dialog
// stays open. That is why the appended cancel still lands and run returns 104.
TEST_P(Validation, TellsWhatIsAllowedAndFocusesTheField) {
    TestHost host({});
    host.setDocument(rgb100());
    // Cancel after the refusal: the dialog must still be open for it.
    EXPECT_EQ(run(host, std::string(GetParam().actions) + "; cancel"), 104);
    ASSERT_EQ(script::messageBoxes().size(), 1u);
    const script::MessageBoxRecord& box = script::messageBoxes().back();
    EXPECT_EQ(box.text, GetParam().message);
    EXPECT_EQ(box.caption, "Ошибка");
    EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    const auto& steps = dialog().afterActions;
    ASSERT_GE(steps.size(), 2u);
    // The last snapshot is the state after the cancel; the one before it is the state right after
    // the refusal.
    const script::DialogSnapshot& refused = steps[steps.size() - 2];
    EXPECT_EQ(refused.focusedId, GetParam().focused);
    // A refused change keeps the previous mode, so in QualityOnLossless the lossy radio stays
    // checked. The preview area ends hidden, even in RateTurnsThePreviewOff, where it had been
    // opened first.
    EXPECT_TRUE(refused.control(GetParam().checkedRadio)->checked);
    EXPECT_FALSE(refused.control(kPreviewArea)->visible);
    EXPECT_TRUE(dialog().notes.empty());
}

// Values are checked not only on OK but also on a switch between value modes, a switch to lossless
// and a press of the preview button. The "1x" case shows that a trailing non-digit makes the whole
// field invalid.
INSTANTIATE_TEST_SUITE_P(
    Messages, Validation,
    ::testing::Values(
        ValidationCase{"RateZeroOnOk", "type 1098 0; ok", kRateMessage, kRateEdit, kRateRadio},
        ValidationCase{"RateNotANumberOnOk", "type 1098 1x; ok", kRateMessage, kRateEdit, kRateRadio},
        ValidationCase{"QualityAbove100OnOk", "click 107; type 1097 101; ok", kQualityMessage, kQualityEdit,
                       kQualityRadio},
        ValidationCase{"SizeBelow1000OnOk", "click 108; type 1100 999; ok", kSizeMessage, kSizeEdit, kSizeRadio},
        ValidationCase{"RateOnModeChange", "type 1098 0; click 107", kRateMessage, kRateEdit, kRateRadio},
        ValidationCase{"QualityOnLossless", "click 107; type 1097 0; click 102", kQualityMessage, kQualityEdit, kLossy},
        ValidationCase{"SizeOnPreview", "click 108; type 1100 12; click 1041", kSizeMessage, kSizeEdit, kSizeRadio},
        ValidationCase{"RateTurnsThePreviewOff", "click 1041; type 1098 0; click 108", kRateMessage, kRateEdit,
                       kRateRadio}),
    [](const auto& info) { return std::string(info.param.name); });

// Typing 0 starts timer 42, and its first firing keeps it running because 0 is no rate. After 40
// is typed, the second firing stops it without a message box. The third firing is then noted as
// not running, and the rate recorded is 40.
TEST_F(OptionsDialog, TheTimerStopsOnceTheTypedValueIsValid) {
    TestHost host({});
    host.setDocument(rgb100());
    run(host, "type 1098 0; timer 42; type 1098 40; timer 42; timer 42");
    // The first firing keeps the timer (0 is no rate), the second stops it, silently.
    ASSERT_EQ(dialog().notes.size(), 1u);
    EXPECT_EQ(dialog().notes[0], "timer 42: not running");
    EXPECT_TRUE(script::messageBoxes().empty());
    EXPECT_EQ(chosen(host), (std::vector<DescriptorItem>{mode(savetest::kLossy), integer(kRate, 40), format(kJp2)}));
}

// The default button resets everything: lossless with the rate radio, quality 80, rate 10 and size
// 3000, so the quality of 55 typed earlier is dropped. It also hides the preview and returns the
// dialog to its 340-pixel height. Lossless records only the mode and the format.
TEST_F(OptionsDialog, TheDefaultButtonChoosesLosslessAtRateTen) {
    TestHost host({});
    host.setDocument(rgb100());
    ASSERT_EQ(run(host, "click 107; type 1097 55; click 1041; click 1032"), noErr);
    const script::DialogSnapshot& shown = last();
    EXPECT_TRUE(shown.control(kLossless)->checked);
    EXPECT_TRUE(shown.control(kRateRadio)->checked);
    EXPECT_FALSE(shown.control(kQualityRadio)->checked);
    EXPECT_EQ(shown.control(kQualityEdit)->text, "80");
    EXPECT_EQ(shown.control(kRateEdit)->text, "10");
    EXPECT_EQ(shown.control(kSizeEdit)->text, "3000");
    EXPECT_FALSE(shown.control(kPreviewArea)->visible);
    EXPECT_EQ(shown.rect.bottom - shown.rect.top, 340);
    EXPECT_EQ(chosen(host), (std::vector<DescriptorItem>{mode(savetest::kLossless), format(kJp2)}));
}

// Showing the preview area grows the dialog to 614 pixels high, re-centred at top (1024 - 614) / 2
// = 205.
TEST_F(OptionsDialog, ThePreviewButtonOpensTheAreaAtTheFullHeight) {
    TestHost host({});
    host.setDocument(rgb100());
    run(host, "click 1041");
    const script::DialogSnapshot& shown = last();
    EXPECT_TRUE(shown.control(kPreviewArea)->visible);
    EXPECT_EQ(shown.rect.bottom - shown.rect.top, 614);
    EXPECT_EQ(shown.rect.top, (1024 - 614) / 2);
}

// A 16-bit document gets a disabled preview button, so the scripted click is refused with a note
// and the area is never painted.
TEST_F(OptionsDialog, SixteenBitDocumentsHaveNoPreview) {
    TestHost host({});
    host.setDocument(pattern(plugInModeGray16, 16, 50, 40, 1));
    run(host, "click 1041");
    EXPECT_FALSE(dialog().opened.control(kPreviewButton)->enabled);
    ASSERT_EQ(dialog().notes.size(), 1u);
    EXPECT_EQ(dialog().notes[0], "click 1041: control is disabled or hidden");
    EXPECT_TRUE(dialog().paints.empty());
}

// The codestream box switches the recorded format from JP2 to codestream, and Enter confirms like
// OK. Lossless records no value, even after a rate was typed.
TEST_F(OptionsDialog, OkStoresTheSelectedValueAndTheFileFormat) {
    struct Case {
        const char* actions;
        std::vector<DescriptorItem> recorded;
    } cases[] = {
        {"click 108; type 1100 123456; click 1109; ok",
         {mode(savetest::kLossy), integer(kSize, 123456), format(kCodestream)}},
        {"click 107; type 1097 100; key enter", {mode(savetest::kLossy), integer(kQuality, 100), format(kJp2)}},
        {"type 1098 7; click 102; ok", {mode(savetest::kLossless), format(kJp2)}},
    };
    for (const Case& c : cases) {
        TestHost host({});
        host.setDocument(rgb100());
        EXPECT_EQ(run(host, c.actions), noErr) << c.actions;
        EXPECT_EQ(chosen(host), c.recorded) << c.actions;
        EXPECT_EQ(dialog().result, IDOK);
    }
}

// Cancel, by the button or by Escape, keeps the record's first-use options, and run returns 104.
// With a different host signature the same cancel returns -30900.
TEST_F(OptionsDialog, CancelKeepsTheRecordsOptions) {
    for (const char* actions : {"click 102; cancel", "click 102; key escape"}) {
        TestHost host({});
        host.setDocument(rgb100());
        EXPECT_EQ(run(host, actions), 104) << actions;
        EXPECT_EQ(chosen(host),
                  (std::vector<DescriptorItem>{mode(savetest::kLossy), integer(kRate, 10), format(kJp2)}));
    }
    TestHost other({});
    other.record.hostSig = HOST_FOUR_CHAR_CODE('P', 'S', 'P', 'I');
    other.setDocument(rgb100());
    EXPECT_EQ(run(other, "cancel"), -30900);
}

// A second run on the same host opens with the quality choice, the untouched rate of 10 and the
// codestream box as the first run left them.
TEST_F(OptionsDialog, TheNextSaveOfTheDocumentOpensWithTheLastChoice) {
    TestHost host({});
    host.setDocument(rgb100());
    ASSERT_EQ(run(host, "click 107; type 1097 60; click 1109; ok"), noErr);
    ASSERT_EQ(run(host, ""), noErr);
    const script::DialogSnapshot& opened = dialog().opened;
    EXPECT_TRUE(opened.control(kQualityRadio)->checked);
    EXPECT_EQ(opened.control(kQualityEdit)->text, "60");
    EXPECT_EQ(opened.control(kRateEdit)->text, "10");
    EXPECT_TRUE(opened.control(kCodestreamCheck)->checked);
    EXPECT_TRUE(opened.control(kQualityEdit)->enabled);
    EXPECT_FALSE(opened.control(kRateEdit)->enabled);
}

// A played size preloads only the size field; rate and quality open at their defaults of 10 and
// 80.
TEST_F(OptionsDialog, ASizeChoiceOpensWithTheSizeAndRateTen) {
    TestHost host({});
    host.setDocument(rgb100());
    host.play({integer(kSize, 2000000)}, plugInDialogDisplay);
    script::queueActions(script::parseActions(""));
    ASSERT_EQ(chooseOptions(host), noErr);
    EXPECT_EQ(dialog().opened.control(kSizeEdit)->text, "2000000");
    EXPECT_EQ(dialog().opened.control(kRateEdit)->text, "10");
    EXPECT_EQ(dialog().opened.control(kQualityEdit)->text, "80");
    // A size beyond the uncompressed one is accepted.
    EXPECT_EQ(chosen(host),
              (std::vector<DescriptorItem>{mode(savetest::kLossy), integer(kSize, 2000000), format(kJp2)}));
}

}  // namespace
