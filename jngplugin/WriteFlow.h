// Writing: the host copies the whole document into the held image at
// WriteStart; WriteContinue encodes it in memory and writes the file at once.
#pragma once

#include <cstdint>

#include "JngPluginState.h"
#include "hostapi/format_record.h"

int16_t EstimateStart(FormatRecord& record);
void WritePrepare(JngPluginState& state);
int16_t WriteStart(FormatRecord& record, JngPluginState& state);
int16_t WriteContinue(FormatRecord& record, JngPluginState& state);
