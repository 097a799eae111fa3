/*
 * Declares the entry that shows the plug-in's about box.
 */
#pragma once

#include "hostapi/format_record.h"

void DoAbout(FormatRecord* record);
