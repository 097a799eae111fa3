// What every command of the host shares: its plug-ins, its identity, its
// main window and how it reports to the user.
#pragma once

#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "format_session.h"
#include "j2k_options.h"
#include "jng_options.h"
#include "platform/script_backend.h"
#include "plugin_library.h"

namespace plughost {

struct HostContext {
    std::vector<std::unique_ptr<PluginLibrary>> plugins;
    HostIdentity identity;
    void* mainWindow = nullptr;
    uint64_t memoryLimit = 8ull << 30;
    std::function<void(int32_t done, int32_t total)> progress;
    // The task that reported progress has ended, completed or not.
    std::function<void(bool completed)> progressDone;
    std::function<bool()> cancelled;
    std::function<void(const std::string&)> warn;
    // What the user chose for the dialogs of saving in `convert`: played into
    // them once the document is open, when the host knows what it holds.
    JngSaveChoices jngChoices;
    J2kSaveChoices j2kChoices;
    std::vector<platform::script::Action> saveActions;
    // Say more of what happens: the plug-ins' estimates.
    bool verbose = false;
};

// A failure the user must hear about: the plug-in's result code when a
// plug-in reported it (0 for the host's own refusals).
class HostFailure : public std::runtime_error {
public:
    HostFailure(const std::string& what, int16_t result = 0) : std::runtime_error(what), result_(result) {}
    int16_t result() const { return result_; }

private:
    int16_t result_;
};

std::string resultMeaning(int16_t result);

}  // namespace plughost
