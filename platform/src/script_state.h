// The script backend's queue of user actions and its records, as the dialog
// loop uses them.
#pragma once

#include <optional>

#include "platform/script_backend.h"

namespace platform::script {

std::optional<Action> takeAction();
void recordDialog(const DialogRecord& record);
// Records the message box and tells the host's sink; answers what the user pressed.
int showMessageBox(const std::string& text, const std::string& caption, UINT style);

}  // namespace platform::script
