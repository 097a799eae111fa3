/*
 * Declares the handler for the host's file-filter selector.
 */
#pragma once

#include "plugin_globals.h"

void DoFilterFile(PluginGlobals* globals);
