// Temporary output files must not outlive an interrupted program: once
// removePendingFilesOnInterrupt has run, SIGINT, SIGTERM or SIGHUP removes the
// temporary file of every PendingFile not yet renamed into place, then ends the
// program as the signal would have.
#pragma once

#include <signal.h>

namespace imagefiles {

// Installs the handlers, except for signals the program was started to
// ignore; a program calls it once at start-up.
void removePendingFilesOnInterrupt();

// Holds the interrupting signals back while it lives, so that a group of steps
// (creating and registering a file; renaming files into place) is done whole or
// not begun when an interrupt arrives.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace imagefiles
