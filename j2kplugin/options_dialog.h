// The options dialog (resource 141): lossless or lossy under a rate, a file
// size or a quality, the file format, and a live preview.
#pragma once

#include "plugin_globals.h"

// The results of a cancelled options dialog, for most hosts and for hosts of kind 2.
constexpr int16_t kResultCancelled = 104;
constexpr int16_t kResultCancelledPspi = -30900;

// Runs the dialog on a copy of the record's save options; true when OK
// stored the choice back.
bool RunOptionsDialog(PluginGlobals* globals);
