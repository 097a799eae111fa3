// The keys and values of the save options in the host's scripting
// descriptors, as the terminology resource declares them.
#pragma once

#include "hostapi/four_char_code.h"

namespace scripting_keys {

using hostapi::fourCharCode;

constexpr FourCharCode kMode = fourCharCode("jkmO");
constexpr FourCharCode kModeType = fourCharCode("jtmO");
constexpr FourCharCode kLossless = fourCharCode("jelL");
constexpr FourCharCode kLossy = fourCharCode("jelY");
constexpr FourCharCode kMaximumSize = fourCharCode("jkmX");
constexpr FourCharCode kRate = fourCharCode("jkrT");
constexpr FourCharCode kFileFormat = fourCharCode("jkfF");
constexpr FourCharCode kFileFormatType = fourCharCode("jtfF");
constexpr FourCharCode kCodestreamOnly = fourCharCode("jecS");
constexpr FourCharCode kJp2File = fourCharCode("jefF");
constexpr FourCharCode kQuality = fourCharCode("jkqU");

}  // namespace scripting_keys
