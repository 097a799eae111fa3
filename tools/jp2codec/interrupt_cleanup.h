// Files that must not outlive an interrupted run: SIGINT, SIGTERM or SIGHUP
// removes every registered path, then ends the program as the signal would have.
#pragma once

#include <signal.h>

#include <list>
#include <string>

namespace jp2codec {

// Installs the handlers; called once at start-up.
void removeRegisteredFilesOnInterrupt();

// While it lives, its path is removed if the program is interrupted.
class InterruptCleanup {
public:
    explicit InterruptCleanup(const std::string& path);
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

private:
    std::list<std::string>::iterator entry_;
};

// Holds the interrupting signals back while it lives, so that a group of steps
// (renaming finished files into place) is done whole or not begun.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace jp2codec
