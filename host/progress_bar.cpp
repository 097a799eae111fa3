#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace plughost {
namespace {

constexpr int kBarWidth = 40;

}  // namespace

ProgressBar::ProgressBar() : terminal_(::isatty(STDERR_FILENO) != 0) {}

void ProgressBar::report(int32_t done, int32_t total) {
    if (!terminal_ || total <= 0) return;
    int percent = static_cast<int>(std::clamp<int64_t>(int64_t{done} * 100 / total, 0, 100));
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    int filled = percent * kBarWidth / 100;
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " + std::to_string(percent) + "%";
    std::fputs(bar.c_str(), stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (drawn_) std::fputs("\n", stderr);
    drawn_ = false;
    lastPercent_ = -1;
}

}  // namespace plughost
