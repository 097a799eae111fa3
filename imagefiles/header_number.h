// The decimal fields of PNM and PGX headers.
#pragma once

#include <cstdint>
#include <string>

#include "imagefiles/byte_source.h"

namespace imagefiles {

// The digits at the source's position; throws ImageFileError naming `what`
// when there are none or the value passes 2^32 - 1.
uint32_t readDecimal(ByteSource& source, const std::string& what);

}  // namespace imagefiles
