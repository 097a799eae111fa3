#pragma once

#include <string>
#include <vector>

namespace jp2codec {

// jp2codec encode IN... OUT [options]
void encodeToFile(const std::vector<std::string>& arguments);

}  // namespace jp2codec
