// Whether the plug-in takes the file the host offers: by its extension only.
#pragma once

#include <cstdint>

#include "hostapi/format_record.h"

int16_t FilterFile(const FormatRecord& record);
