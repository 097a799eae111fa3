// The plug-in's record for one document, kept by the host between calls in
// the block whose handle is the entry's data word.
#pragma once

#include <cstdint>

#include "hostapi/format_record.h"
#include "jp2_codec.h"
#include "platform/win_types.h"
#include "save_options.h"

enum Direction : uint8_t { kDirectionReading = 0, kDirectionWriting = 1 };

struct PluginGlobals {
    int16_t* result;
    FormatRecord* formatRecord;
    uint8_t direction;
    int32_t width, height;
    int16_t planes;
    int32_t bitDepth;
    int32_t colourSpace;
    int32_t progressDone, progressTotal;
    JP2_Decompress_Handle decoder;
    // Signed samples are shifted into the unsigned range here before the host sees them.
    HGLOBAL sampleBuffer;
    uint32_t sampleBufferSize;
    JP2_Compress_Handle encoder;
    SaveOptions saveOptions;
    bool showDialog;
    // The options dialog's preview: source, decoded and coded bytes of its rectangle.
    HGLOBAL previewBuffer;
    uint32_t previewBufferSize;
    // Set until the save options receive their first-use values.
    bool firstUse;
};

// Finds or makes the record behind `*data` and locks it; null when the host
// cannot give the memory.
PluginGlobals* LockGlobals(FormatRecord* record, intptr_t* data);
void UnlockGlobals(FormatRecord* record, intptr_t* data);
