// The plug-in's resources as the platform layer loads them, and their ids.
#pragma once

#include "hostapi/resource_table.h"
#include "platform/win_types.h"

extern "C" const PluginResourceDirectory PluginResourceTable;

inline HINSTANCE PluginModule() {
    return &PluginResourceTable;
}

enum ResourceId {
    kStringUnsupportedFeatures = 3,
    kStringCompressionFailed = 4,
    kStringDecompressionFailed = 5,
    kStringImageIncomplete = 6,
    kStringHostTooOld = 16992,
    kStringHostIncompatible = 16993,
    kDialogAbout = 156,
    kControlAboutVersion = 1110,
    kPiplId = 16000,
    kTerminologyId = 16000
};
