// What corvane.8bi shows the world: its entry, the codec's C interface and
// its resource table, nothing else.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "conformance_cases.h"

namespace {

// Lists the dynamic symbols the built plugin defines and matches every line against an allowlist.
// Allowed are the entry as code, the resource table as data, and code or data whose name is JP2_
// followed by letters or underscores.
TEST(Exports, OnlyTheEntryTheCodecInterfaceAndTheResourceTable) {
    int status = 0;
    std::string symbols = testsupport::runCommand(
        "nm -D --defined-only " + std::string(CORVANE_BINARY_DIR) + "/plugins/corvane.8bi", &status);
    ASSERT_EQ(status, 0);
    std::istringstream lines(symbols);
    std::regex allowed("[0-9a-f]+ [TD] (ENTRYPOINT|PluginResourceTable|JP2_[A-Za-z_]+)");
    std::size_t codecFunctions = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::regex_match(line, allowed)) << line;
        // Only code symbols of the codec interface are counted; at least the six decompression
        // functions must be among them.
        if (line.find(" T JP2_") != std::string::npos) ++codecFunctions;
    }
    EXPECT_NE(symbols.find(" T ENTRYPOINT"), std::string::npos);
    EXPECT_NE(symbols.find(" D PluginResourceTable"), std::string::npos);
    for (const char* function : {"JP2_Decompress_Start", "JP2_Decompress_SetProp", "JP2_Decompress_GetProp",
                                 "JP2_Decompress_GetPrecinct", "JP2_Decompress_Image", "JP2_Decompress_End"}) {
        // The trailing newline pins the whole name, so a longer symbol that merely begins with the
        // same name does not satisfy the check.
        EXPECT_NE(symbols.find(std::string(" T ") + function + "\n"), std::string::npos) << function;
    }
    EXPECT_GE(codecFunctions, 6u);
}

}  // namespace
