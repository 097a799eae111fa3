// The host services the plug-in cannot work without.
#pragma once

#include "hostapi/format_record.h"

// False after warning the user that the host is too old or incompatible.
bool CheckHostServices(FormatRecord* record);
