/*
 * Keeps the registered paths in a std::list, whose iterators stay valid while other entries come
 * and go, so each InterruptCleanup erases exactly its own entry. The handler unlinks every path,
 * restores the default action and raises the signal again.
 */
#include "jp2codec/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

namespace jp2codec {
namespace {

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Changed only while the interrupting signals are held, so the handler never
// sees the list half-changed.
std::list<std::string>& registeredPaths() {
    static std::list<std::string> paths;
    return paths;
}

sigset_t interruptingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kInterruptingSignals) sigaddset(&set, signal);
    return set;
}

void removeAndEnd(int signal) {
    for (const std::string& path : registeredPaths()) ::unlink(path.c_str());
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void removeRegisteredFilesOnInterrupt() {
    struct sigaction action = {};
    action.sa_handler = removeAndEnd;
    // Blocking the interrupting signals while the handler runs keeps a second one from starting it
    // again over the same list.
    action.sa_mask = interruptingSet();
    for (int signal : kInterruptingSignals) ::sigaction(signal, &action, nullptr);
}

InterruptsHeld::InterruptsHeld() {
    sigset_t set = interruptingSet();
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

InterruptsHeld::~InterruptsHeld() {
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

InterruptCleanup::InterruptCleanup(const std::string& path) {
    InterruptsHeld held;
    entry_ = registeredPaths().insert(registeredPaths().end(), path);
}

InterruptCleanup::~InterruptCleanup() {
    InterruptsHeld held;
    registeredPaths().erase(entry_);
}

}  // namespace jp2codec
