// A progress bar drawn on one line, only when the output is a terminal.
#pragma once

#include <cstdint>
#include <cstdio>

namespace plughost {

class ProgressBar {
public:
    // Standard error, drawn when it is a terminal.
    ProgressBar();
    ProgressBar(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
    void report(int32_t done, int32_t total);
    // A completed task shows 100% before the line is cleared; either way the
    // line is left empty for what follows.
    void finish(bool completed);

private:
    void draw(int percent);

    std::FILE* out_;
    bool terminal_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

}  // namespace plughost
