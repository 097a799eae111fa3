// The plug-in's resources as the platform layer takes them, and their ids.
#pragma once

#include "hostapi/resource_table.h"
#include "platform/win_types.h"

extern "C" const PluginResourceDirectory PluginResourceTable;

inline HINSTANCE PluginModule() { return &PluginResourceTable; }

enum MirelleResourceId { kPiplId = 16000 };
