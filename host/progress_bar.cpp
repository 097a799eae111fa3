/*
 * Draws a 40-cell bar and a percentage on one line, rewriting it in place with a carriage return,
 * and only when the stream is a terminal. report turns a count into a percentage, and draw writes
 * only when that percentage changes. finish clears the line and resets the state, so the next task
 * starts drawing from scratch.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace plughost {
namespace {

// "[" + 40 cells + "] 100%" is 47 characters, the widest line, which finish blanks.
constexpr int kBarWidth = 40;
// "[" + bar + "] 100%"
constexpr std::size_t kLineWidth = kBarWidth + 7;

}  // namespace

ProgressBar::ProgressBar() : ProgressBar(stderr, ::isatty(STDERR_FILENO) != 0) {}

void ProgressBar::report(int32_t done, int32_t total) {
    if (!terminal_ || total <= 0) return;
    // The product is taken in 64 bits so done·100 cannot overflow, then clamped to 0–100. For
    // example, 3 of 8 gives 37.
    draw(static_cast<int>(std::clamp<int64_t>(int64_t{done} * 100 / total, 0, 100)));
}

void ProgressBar::draw(int percent) {
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    // For example, 37% fills 37·40/100 = 14 cells.
    int filled = percent * kBarWidth / 100;
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " + std::to_string(percent) + "%";
    std::fputs(bar.c_str(), out_);
    std::fflush(out_);
    drawn_ = true;
}

void ProgressBar::finish(bool completed) {
    if (drawn_) {
        if (completed) draw(100);
        // Writing 100% and then blanking it still leaves the line empty, ready for following
        // output.
        std::fputs(("\r" + std::string(kLineWidth, ' ') + "\r").c_str(), out_);
        std::fflush(out_);
    }
    drawn_ = false;
    lastPercent_ = -1;
}

}  // namespace plughost
