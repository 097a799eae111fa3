// Codec statuses as host results, and the message that tells the user.
#pragma once

#include <cstdint>

#include "hostapi/format_record.h"
#include "plugin_globals.h"

// Results from this value up mean the plug-in tells the user itself.
constexpr int16_t kFirstToldResult = 200;

// Out of memory becomes the host's memory-full code; every other status s
// becomes s + 300, a positive result.
int16_t ResultFromStatus(JP2_Error status);

// The error box for a result of kFirstToldResult or more.
void ShowErrorMessage(FormatRecord* record, uint8_t direction, int16_t result);

// The warning box for a file that ended early: the image opens with what
// arrived, and the user is told that the rest is missing.
void ShowImageIncompleteWarning(FormatRecord* record);
