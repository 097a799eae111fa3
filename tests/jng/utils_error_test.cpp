// ErrorDescription: texts cut to their capacities, the drive prefix taken off
// the file, the call chain growing as the exception passes functions, and the
// conversion of foreign exceptions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ovk/Utils/ErrorDescription.h"

namespace {

using ovk::ErrorDescription;

// The message keeps at most 1023 characters and the file at most 259. The file loses everything up
// to and including its first colon, so "C:\src..." keeps "\src..." and "a:b:c" keeps "b:c". A null
// file becomes empty.
TEST(ErrorDescription, KeepsItsFieldsWithinTheirCapacities) {
    const std::string longMessage(2000, 'm');
    const std::string longFile(400, 'f');
    const struct {
        std::string name;
        std::string message;
        const char* file;
        std::string expectedMessage;
        std::string expectedFile;
    } cases[] = {
        {"plain", "went wrong", ".\\Utils\\UArray", "went wrong", ".\\Utils\\UArray"},
        {"drive prefix", "x", "C:\\src\\ovk\\Utils\\UArray.cpp", "x", "\\src\\ovk\\Utils\\UArray.cpp"},
        {"only the first colon", "x", "a:b:c", "x", "b:c"},
        {"no file", "x", nullptr, "x", ""},
        {"message of 2000 characters", longMessage, "f", std::string(1023, 'm'), "f"},
        {"file of 400 characters", "x", longFile.c_str(), "x", std::string(259, 'f')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The code, line and severity pass through unchanged, whatever the texts are.
        const ErrorDescription error(ErrorDescription::BAD_ALLOC, c.message.c_str(), "Thrower", c.file, 12);
        EXPECT_EQ(std::string(error.Message()), c.expectedMessage);
        EXPECT_EQ(std::string(error.File()), c.expectedFile);
        EXPECT_EQ(std::string(error.CodeName()), "BAD_ALLOC");
        EXPECT_EQ(error.Line(), 12);
        EXPECT_EQ(error.Severity(), 1);
    }
}

// The thrower's name followed by "()" starts the chain, and each AppendCaller adds " <- " with the
// caller's name and "()". A null or empty name, whether of the thrower or of a caller, shows as
// "(unknown)" without parentheses.
TEST(ErrorDescription, CallChainNamesEveryFunctionPassed) {
    const struct {
        std::string name;
        const char* thrower;
        std::vector<const char*> callers;
        std::string chain;
    } cases[] = {
        {"thrower alone", "UArray::operator[]", {}, "UArray::operator[]()"},
        {"two callers", "UArray::operator[]", {"UBaseArray::Realloc", "UBaseArray::Remove"},
         "UArray::operator[]() <- UBaseArray::Realloc() <- UBaseArray::Remove()"},
        {"an unnamed caller", "Load", {nullptr, ""}, "Load() <- (unknown) <- (unknown)"},
        {"an unnamed thrower", nullptr, {"Save"}, "(unknown) <- Save()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorDescription error(ErrorDescription::UNKNOWN, "m", c.thrower, "f", 1);
        for (const char* caller : c.callers) {
            error.AppendCaller(caller);
        }
        EXPECT_EQ(std::string(error.CallChain()), c.chain);
    }
}

// 400 callers make 3 + 400 × 12 = 4803 characters. The chain keeps the first 4095 of them, even
// where that cuts a name in two.
TEST(ErrorDescription, ChainStopsAtItsCapacityWithWhatFits) {
    ErrorDescription error(ErrorDescription::UNKNOWN, "m", "f", "f", 1);
    std::string expected = "f()";
    for (int i = 0; i < 400; ++i) {
        error.AppendCaller("Caller");
        expected += " <- Caller()";
    }
    EXPECT_EQ(std::string(error.CallChain()), expected.substr(0, 4095));
}

// Codes outside the table, such as 7, are named UNKNOWN, like code 0.
TEST(ErrorDescription, CodeNamesComeFromTheTable) {
    EXPECT_EQ(std::string(ErrorDescription(0, "", "", "", 0).CodeName()), "UNKNOWN");
    EXPECT_EQ(std::string(ErrorDescription(1, "", "", "", 0).CodeName()), "BAD_ALLOC");
    EXPECT_EQ(std::string(ErrorDescription(7, "", "", "", 0).CodeName()), "UNKNOWN");
}

// RunAs adds its function's name to the chain of an ErrorDescription passing through and keeps
// that error's line. Any other exception becomes an error with the message "unknown error"
// carrying RunAs's own name, file and line. Without an exception, RunAs returns the callable's
// result.
TEST(RunAs, NamesTheFunctionOnEveryExceptionThatLeavesIt) {
    try {
        ovk::RunAs("Outer", "file", 5, [] {
            ovk::RunAs("Inner", "file", 6, []() -> int {
                throw ErrorDescription(ErrorDescription::UNKNOWN, "deep", "Deepest", "file", 7);
            });
        });
        ADD_FAILURE() << "no exception";
    } catch (const ErrorDescription& error) {
        EXPECT_EQ(std::string(error.CallChain()), "Deepest() <- Inner() <- Outer()");
        EXPECT_EQ(error.Line(), 7);
    }
    try {
        ovk::RunAs("Converter", ".\\Here", 42, []() -> int { throw std::logic_error("foreign"); });
        ADD_FAILURE() << "no exception";
    } catch (const ErrorDescription& error) {
        EXPECT_EQ(std::string(error.Message()), "unknown error");
        EXPECT_EQ(std::string(error.CallChain()), "Converter()");
        EXPECT_EQ(std::string(error.File()), ".\\Here");
        EXPECT_EQ(error.Line(), 42);
    }
    EXPECT_EQ(ovk::RunAs("Quiet", "f", 1, [] { return 3; }), 3);
}

}  // namespace
