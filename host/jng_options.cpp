/*
 * Collects the JNG save options into JngSaveChoices, then turns them into the dialog actions a
 * script plays: the image quality slider, the alpha format button, the alpha quality slider, then
 * OK. An option given again overwrites its earlier value.
 */
#include "jng_options.h"

#include <stdexcept>

namespace plughost {
namespace {

// Control ids of the plug-in's options dialog.
constexpr int kImageSlider = 672;
constexpr int kAlphaSlider = 673;
constexpr int kPngAlpha = 669;
constexpr int kJpegAlpha = 670;

// stoi throws on text that does not start with a number, and used must cover the whole text, so
// "50%" and "abc" are both refused, as is any number outside 0 to 100.
int sliderPosition(const std::string& option, const std::string& value) {
    std::size_t used = 0;
    int position = -1;
    try {
        position = std::stoi(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != value.size() || value.empty() || position < 0 || position > 100) {
        throw std::invalid_argument(option + " takes a number from 0 to 100");
    }
    return position;
}

platform::script::Action click(int control) {
    platform::script::Action action;
    action.kind = platform::script::Action::Kind::Click;
    action.control = control;
    return action;
}

platform::script::Action slide(int control, int position) {
    platform::script::Action action;
    action.kind = platform::script::Action::Kind::Trackbar;
    action.control = control;
    action.value = position;
    return action;
}

}  // namespace

bool parseJngOption(const std::string& option, const std::string& value, JngSaveChoices& choices) {
    if (option == "--jng-quality") {
        choices.quality = sliderPosition(option, value);
    } else if (option == "--jng-alpha-quality") {
        choices.alphaQuality = sliderPosition(option, value);
    } else if (option == "--jng-alpha") {
        if (value != "png" && value != "jpeg") throw std::invalid_argument("--jng-alpha takes png or jpeg");
        choices.alphaAsJpeg = value == "jpeg";
    } else {
        return false;
    }
    return true;
}

// Only choices that were given produce actions, in the order above; the list always ends with OK,
// so even with no choices the dialog is confirmed.
std::vector<platform::script::Action> jngDialogActions(const JngSaveChoices& choices) {
    // An alpha quality with PNG alpha, or with no alpha choice, is refused before any action is
    // built.
    if (choices.alphaQuality && !choices.alphaAsJpeg.value_or(false)) {
        throw std::invalid_argument("--jng-alpha-quality applies to JPEG alpha: add --jng-alpha jpeg");
    }
    std::vector<platform::script::Action> actions;
    if (choices.quality) actions.push_back(slide(kImageSlider, *choices.quality));
    if (choices.alphaAsJpeg) actions.push_back(click(*choices.alphaAsJpeg ? kJpegAlpha : kPngAlpha));
    if (choices.alphaQuality) actions.push_back(slide(kAlphaSlider, *choices.alphaQuality));
    platform::script::Action confirm;
    confirm.kind = platform::script::Action::Kind::Ok;
    actions.push_back(confirm);
    return actions;
}

}  // namespace plughost
