// The JNG plug-in's save options as command-line choices. The plug-in has no
// scripting, so they are played into its options dialog as a user would set
// them: the image slider, the alpha coding, the alpha slider, then OK.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/script_backend.h"

namespace plughost {

struct JngSaveChoices {
    std::optional<int> quality;       // the image slider, 0..100
    std::optional<bool> alphaAsJpeg;  // --jng-alpha jpeg or png
    std::optional<int> alphaQuality;  // the alpha slider, 0..100; JPEG alpha only

    bool any() const { return quality || alphaAsJpeg || alphaQuality; }
};

// Takes `option` with its `value` when it is one of the --jng-* options and
// answers true; throws std::invalid_argument for a value it cannot use.
bool parseJngOption(const std::string& option, const std::string& value, JngSaveChoices& choices);

// The dialog actions that set the choices; throws std::invalid_argument for
// an alpha quality without JPEG alpha.
std::vector<platform::script::Action> jngDialogActions(const JngSaveChoices& choices);

}  // namespace plughost
