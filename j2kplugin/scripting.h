// The host's scripting descriptors as the read flow meets them.
#pragma once

#include "hostapi/format_record.h"

// Reads the descriptor the host plays back, if any, taking no key from it.
void SkipReadDescriptor(FormatRecord* record);
// Hands the host an empty descriptor, so that it can record the step.
void WriteEmptyDescriptor(FormatRecord* record);
