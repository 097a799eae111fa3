// The host's scripting descriptors: the step a host plays back and the one it
// records.
#pragma once

#include "hostapi/format_record.h"
#include "save_options.h"

// Reads the descriptor the host plays back, if any, taking no key from it.
void SkipReadDescriptor(FormatRecord* record);
// Hands the host an empty descriptor, so that it can record the step.
void WriteEmptyDescriptor(FormatRecord* record);

struct PlayedOptions {
    bool present;     // the host played a descriptor back
    bool incomplete;  // it left the options open: lossy without a value, or a value that cannot be used
};

// Takes the save options from the descriptor the host plays back, key by key
// in the order the host returns them, into `options`.
PlayedOptions ReadSaveDescriptor(FormatRecord* record, SaveOptions* options);
// How the host plays the step back: plugInDialogDisplay when it says nothing.
int16_t PlayMode(const FormatRecord* record);
// Records the options as a descriptor: the mode, the value of a lossy save, the file format.
void WriteSaveDescriptor(FormatRecord* record, const SaveOptions& options);
