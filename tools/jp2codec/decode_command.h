#pragma once

#include <string>
#include <vector>

namespace jp2codec {

// jp2codec decode IN OUT [--reduce F | --zoom Z] [--byte-order little|big]
void decodeToFile(const std::vector<std::string>& arguments);

}  // namespace jp2codec
