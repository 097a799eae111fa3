// Saving a document as JPEG 2000: the options, estimate and write selectors.
#pragma once

#include "plugin_globals.h"

// What a scripted save answers when its descriptor leaves the options open
// and the host lets no dialog ask for them.
constexpr int16_t kResultIncompleteParameters = 105;

void DoOptionsStart(PluginGlobals* globals);
void DoEstimateStart(PluginGlobals* globals);
void DoWriteStart(PluginGlobals* globals);
void DoWriteFinish(PluginGlobals* globals);

// Bytes of the document's samples as the options dialog counts them: one per
// sample for 8-bit and 16-bit documents alike.
uint64_t UncompressedSize(const PluginGlobals* globals);
