// A progress bar on standard error, drawn only when it is a terminal.
#pragma once

#include <cstdint>

namespace plughost {

class ProgressBar {
public:
    ProgressBar();
    void report(int32_t done, int32_t total);
    // Ends the bar's line, if one was drawn.
    void finish();

private:
    bool terminal_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

}  // namespace plughost
