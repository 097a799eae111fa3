// The progress bar as a terminal shows it: drawn on one line, at 100% when
// the task completed, and the line cleared for what follows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "progress_bar.h"

namespace {

using plughost::ProgressBar;

// Drives a ProgressBar writing to a temporary file and returns exactly what it wrote, so that the
// test can check what a terminal would show. Each case gives the reports, whether the bar is told
// it writes to a terminal, and whether the task completed, and the test compares the output with
// the expected 100% mark and trailing clear.
std::string shown(bool terminal, const std::vector<std::pair<int32_t, int32_t>>& reports, bool completed) {
    std::FILE* out = std::tmpfile();
    ProgressBar bar(out, terminal);
    for (const auto& [done, total] : reports) bar.report(done, total);
    bar.finish(completed);
    // ftell after the writes gives the number of bytes written; the file is rewound and read back,
    // and the string is trimmed to what fread actually returned.
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    std::size_t got = std::fread(text.data(), 1, text.size(), out);
    std::fclose(out);
    text.resize(got);
    return text;
}

// A carriage return, 47 spaces and another carriage return: the exact tail the bar must leave so
// that the next output starts on a blank line.
const std::string kCleared = "\r" + std::string(47, ' ') + "\r";

TEST(ProgressBar, EndsAtOneHundredPercentAndClearsItsLine) {
    struct Case {
        const char* name;
        bool terminal;
        std::vector<std::pair<int32_t, int32_t>> reports;
        bool completed;
        bool showsHundred;
        bool cleared;
    } cases[] = {
        {"stops short of the total", true, {{0, 100}, {50, 100}, {99, 100}}, true, true, true},
        {"reaches the total", true, {{1, 3}, {3, 3}}, true, true, true},
        {"failed", true, {{10, 100}}, false, false, true},
        {"nothing reported", true, {}, true, false, false},
        {"not a terminal", false, {{50, 100}, {99, 100}}, true, false, false},
    };
    for (const Case& c : cases) {
        std::string text = shown(c.terminal, c.reports, c.completed);
        EXPECT_EQ(text.find("100%") != std::string::npos, c.showsHundred) << c.name << ": " << text;
        bool endsCleared = text.size() >= kCleared.size() && text.compare(text.size() - kCleared.size(), kCleared.size(), kCleared) == 0;
        EXPECT_EQ(endsCleared, c.cleared) << c.name;
        // The bar never moves to a new line, in any case.
        EXPECT_EQ(text.find('\n'), std::string::npos) << c.name;
        // Without a terminal, or with no report at all, nothing may be written, not even the
        // clearing sequence.
        if (!c.cleared) {
            EXPECT_TRUE(text.empty()) << c.name;
        }
    }
}

}  // namespace
