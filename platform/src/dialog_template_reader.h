// Reads this layer's dialog templates (platform/dialog_template.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform {

struct TemplateControl {
    DWORD style = 0;
    RECT units{};  // dialog units: left, top, right, bottom
    int id = 0;
    std::string className, text;
};

struct DialogTemplate {
    DWORD style = 0;
    RECT units{};
    std::string title;
    std::vector<TemplateControl> controls;
};

// Null when the bytes are not a complete template.
std::optional<DialogTemplate> readDialogTemplate(const uint8_t* bytes, std::size_t size);

}  // namespace platform
