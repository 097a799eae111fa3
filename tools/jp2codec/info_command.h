#pragma once

#include <ostream>
#include <string>

namespace jp2codec {

// Prints every property the decoder answers for the file, and its precinct sizes.
void printInfo(const std::string& path, std::ostream& out);

}  // namespace jp2codec
