/*
 * Keeps a process-wide list of temporary file paths and installs handlers for SIGINT, SIGTERM and
 * SIGHUP that remove every listed file, restore the signal's default action and raise it again.
 * The list changes only inside an InterruptsHeld scope, so a handler never runs while the list is
 * being changed.
 */
#include "imagefiles/interrupt_cleanup.h"

#include <unistd.h>

#include <algorithm>
#include <list>
#include <string>

#include "pending_paths.h"

namespace imagefiles {
namespace {

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Changed only while the interrupting signals are held, so the handler never
// sees the list half-changed.
std::list<std::string>& pendingPaths() {
    static std::list<std::string> paths;
    return paths;
}

sigset_t interruptingSet() {
    sigset_t set;
    sigemptyset(&set);
    // The handler masks all three signals while it runs, so a second interrupt cannot start a
    // second removal pass part-way through the first.
    for (int signal : kInterruptingSignals) sigaddset(&set, signal);
    return set;
}

// The re-raised signal stays blocked until the handler returns; it is then delivered with its
// default action, which ends the program.
void removeAndEnd(int signal) {
    for (const std::string& path : pendingPaths()) ::unlink(path.c_str());
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void removePendingFilesOnInterrupt() {
    struct sigaction action = {};
    action.sa_handler = removeAndEnd;
    action.sa_mask = interruptingSet();
    for (int signal : kInterruptingSignals) {
        // A signal the program was started to ignore (nohup) stays ignored.
        struct sigaction current = {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

InterruptsHeld::InterruptsHeld() {
    sigset_t set = interruptingSet();
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

// This restores the saved mask rather than unblocking. A nested hold, such as registerPendingPath
// inside PendingFile's constructor, therefore keeps the signals held until the outermost hold
// ends.
InterruptsHeld::~InterruptsHeld() {
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void registerPendingPath(const std::string& path) {
    InterruptsHeld held;
    pendingPaths().push_back(path);
}

void forgetPendingPath(const std::string& path) {
    InterruptsHeld held;
    auto& paths = pendingPaths();
    auto found = std::find(paths.begin(), paths.end(), path);
    if (found != paths.end()) paths.erase(found);
}

}  // namespace imagefiles
