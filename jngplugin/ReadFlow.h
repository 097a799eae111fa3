// Reading: the whole file is loaded at ReadStart and handed to the host in
// the one advance-state call of ReadContinue.
#pragma once

#include <cstdint>

#include "JngPluginState.h"
#include "hostapi/format_record.h"

int16_t ReadStart(FormatRecord& record, JngPluginState& state);
int16_t ReadContinue(FormatRecord& record, JngPluginState& state);
