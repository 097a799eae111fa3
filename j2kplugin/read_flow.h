// Opening a JPEG 2000 file: the read selectors.
#pragma once

#include "plugin_globals.h"

void DoReadPrepare(PluginGlobals* globals);
void DoReadStart(PluginGlobals* globals);
void DoReadContinue(PluginGlobals* globals);
void DoReadFinish(PluginGlobals* globals);
