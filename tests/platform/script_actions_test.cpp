// The script backend's action language.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/script_backend.h"

namespace {

namespace script = platform::script;
using Kind = script::Action::Kind;

// Spaces around actions and semicolons are allowed, a trailing semicolon adds nothing, and type
// keeps the text after its control, here "25 percent".
TEST(ScriptActions, EveryActionReadsBack) {
    std::vector<script::Action> actions = script::parseActions(
        " click 102; type 1098  25 percent ;spin 1106 up; spin 1106 down; trackbar 672 40; timer 42;"
        "drag 1057 10 -5; leftclick 20 30; rightclick 5 6; key enter; key escape; ok; cancel;");
    ASSERT_EQ(actions.size(), 13u);
    EXPECT_EQ(actions[0].kind, Kind::Click);
    EXPECT_EQ(actions[0].control, 102);
    EXPECT_EQ(actions[1].kind, Kind::Type);
    EXPECT_EQ(actions[1].control, 1098);
    EXPECT_EQ(actions[1].text, "25 percent");
    // spin up and spin down become +1 and -1 in value.
    EXPECT_EQ(actions[2].value, 1);
    EXPECT_EQ(actions[3].value, -1);
    EXPECT_EQ(actions[4].kind, Kind::Trackbar);
    EXPECT_EQ(actions[4].value, 40);
    EXPECT_EQ(actions[5].kind, Kind::Timer);
    EXPECT_EQ(actions[5].control, 42);
    EXPECT_EQ(actions[6].kind, Kind::Drag);
    EXPECT_EQ(actions[6].x, 10);
    EXPECT_EQ(actions[6].y, -5);
    EXPECT_EQ(actions[7].kind, Kind::LeftClick);
    EXPECT_EQ(actions[8].kind, Kind::RightClick);
    EXPECT_EQ(actions[8].y, 6);
    // Named keys land in value as character codes, 13 for enter and 27 for escape.
    EXPECT_EQ(actions[9].value, 13);
    EXPECT_EQ(actions[10].value, 27);
    EXPECT_EQ(actions[11].kind, Kind::Ok);
    EXPECT_EQ(actions[12].kind, Kind::Cancel);
}

// type with no text gives an empty text, and a string of only separators and spaces gives no
// actions at all.
TEST(ScriptActions, AnEmptyTextTypesNothing) {
    std::vector<script::Action> actions = script::parseActions("type 1098");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].text, "");
    EXPECT_TRUE(script::parseActions(" ; ;").empty());
}

TEST(ScriptActions, MistakesAreNamed) {
    // Covers an unknown word, a missing, non-numeric or extra number, a bad direction, an unknown
    // key, an argument after ok, too few drag numbers and a number with trailing letters.
    const char* mistakes[] = {"press 1", "click", "click x", "click 1 2", "spin 1106 sideways", "trackbar 672",
                              "key space", "ok now", "drag 1 2", "timer 4x"};
    for (const char* mistake : mistakes) {
        try {
            script::parseActions(mistake);
            ADD_FAILURE() << mistake << " was accepted";
        } catch (const std::invalid_argument& error) {
            // Each rejection must be std::invalid_argument whose message quotes the whole
            // offending action.
            EXPECT_NE(std::string(error.what()).find(mistake), std::string::npos) << error.what();
        }
    }
}

}  // namespace
