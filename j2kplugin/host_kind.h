/*
 * Names the hosts the plug-in tells apart by signature.
 */
#pragma once

#include "hostapi/format_record.h"

enum HostKind { kHostOther = 0, kHostPhotoshop = 1, kHostPspi = 2 };

HostKind HostKindOf(const FormatRecord* record);
