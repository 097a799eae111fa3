#pragma once

#include <cstdint>
#include <string>

namespace jp2codec {

// What a codec status means, for messages.
std::string statusMeaning(int32_t status);

}  // namespace jp2codec
