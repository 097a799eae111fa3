// Strings and resources by id and language, and message boxes.
#include <gtest/gtest.h>

#include "platform/resources.h"
#include "platform/script_backend.h"
#include "platform/windows.h"
#include "test_module.h"

namespace {

using namespace testmodule;

// Resets the UI language after each test so one test's language never reaches the next.
class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { SetThreadUILanguage(kLanguageNeutral); }
};

TEST_F(LanguageTest, StringsComeInTheCurrentLanguageElseNeutralElseAny) {
    // German finds its own greeting, English US has none and falls back to neutral, the umlauts
    // exist only in English US so a neutral request takes that entry, and the unknown id 4711
    // gives an empty string of length 0.
    struct Case {
        uint16_t language;
        UINT id;
        const char* expected;
    } cases[] = {
        {kLanguageNeutral, kStringGreeting, kGreetingNeutral},
        {kLanguageGerman, kStringGreeting, kGreetingGerman},
        {kLanguageEnglishUS, kStringGreeting, kGreetingNeutral},
        {kLanguageNeutral, kStringUmlauts, kUmlauts},
        {kLanguageGerman, 4711, ""},
    };
    for (const Case& c : cases) {
        SetThreadUILanguage(c.language);
        EXPECT_EQ(GetThreadUILanguage(), c.language);
        char text[64];
        int length = LoadString(&kModule, c.id, text, sizeof text);
        EXPECT_STREQ(text, c.expected) << c.language << " " << c.id;
        // The length is counted in bytes, as std::string size is, not in characters.
        EXPECT_EQ(length, static_cast<int>(std::string(c.expected).size()));
    }
}

TEST_F(LanguageTest, ShortBuffersGetWholeCharactersAndATerminator) {
    char text[6];
    // "äöü" is six bytes; five hold two letters and the terminator.
    EXPECT_EQ(LoadString(&kModule, kStringUmlauts, text, sizeof text), 4);
    EXPECT_STREQ(text, "äö");
    // A zero-sized buffer returns 0; a null module returns 0 and still writes a terminator,
    // replacing the earlier "äö".
    EXPECT_EQ(LoadString(&kModule, kStringUmlauts, text, 0), 0);
    EXPECT_EQ(LoadString(nullptr, kStringUmlauts, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(LanguageTest, ResourcesAreFoundByTypeAndId) {
    const PluginResource* dialog = FindResource(&kModule, kResourceTypeDialog, kDialogOptions);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->bytes, static_cast<const void*>(kOptionsDialog.data));
    // The resource type is part of the key: the dialog's id under the string type finds nothing.
    EXPECT_EQ(FindResource(&kModule, kResourceTypeString, kDialogOptions), nullptr);
}

TEST(MessageBoxes, AreRecordedPassedToTheSinkAndAnswered) {
    namespace script = platform::script;
    // Clearing first makes index 0 this test's first box.
    script::clearRecords();
    std::vector<std::string> told;
    script::setMessageBoxSink([&](const script::MessageBoxRecord& box) { told.push_back(box.caption + "|" + box.text); });
    EXPECT_EQ(MessageBox(nullptr, "Качество неверно", "Ошибка", MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(MessageBox(nullptr, "Sure?", "Question", MB_YESNO | MB_ICONQUESTION), IDYES);
    // Removing the sink before told goes out of scope keeps later boxes from reaching a dead
    // vector.
    script::setMessageBoxSink(nullptr);
    ASSERT_EQ(script::messageBoxes().size(), 2u);
    // MB_ICONMASK keeps only the icon bits of the stored style, dropping the button bits.
    EXPECT_EQ(script::messageBoxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(told, (std::vector<std::string>{"Ошибка|Качество неверно", "Question|Sure?"}));
}

}  // namespace
