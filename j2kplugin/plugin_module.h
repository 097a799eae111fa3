// The plug-in's resources as the platform layer loads them, and their ids.
#pragma once

#include "hostapi/resource_table.h"
#include "platform/win_types.h"

// The resource directory linked into the plug-in. Its address serves as the module handle.
extern "C" const PluginResourceDirectory PluginResourceTable;

// Returns the table's address as the HINSTANCE, so resource loads made through this handle resolve
// against the table.
inline HINSTANCE PluginModule() {
    return &PluginResourceTable;
}

// Ids of the strings, dialogs, bitmap and host description resources. kPiplId and kTerminologyId
// share one value.
enum ResourceId {
    kStringUnsupportedFeatures = 3,
    kStringCompressionFailed = 4,
    kStringDecompressionFailed = 5,
    kStringImageIncomplete = 6,
    kStringHostTooOld = 16992,
    kStringHostIncompatible = 16993,
    kDialogAbout = 156,
    kControlAboutVersion = 1110,
    kDialogOptions = 141,
    kBitmapLogo = 148,
    kPiplId = 16000,
    kTerminologyId = 16000
};

// The controls of the options dialog.
enum OptionsControl {
    kRadioLossless = 102,
    kRadioLossy = 103,
    kRadioRate = 104,
    kRadioQuality = 107,
    kRadioSize = 108,
    kEditQuality = 1097,
    kEditRate = 1098,
    kEditSize = 1100,
    kSpinRate = 1106,
    kSpinSize = 1107,
    kSpinQuality = 1108,
    kCheckCodestreamOnly = 1109,
    kButtonPreview = 1041,
    kButtonDefault = 1032,
    kPreviewArea = 1057,
    kLogo = 1099,
};
