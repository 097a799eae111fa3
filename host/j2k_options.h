// The JPEG 2000 plug-in's save options as command-line choices. The plug-in
// reads its options from the scripting descriptor of the step an editor
// plays back, so the choices become that descriptor, played silently unless
// a dialog is asked for; what the plug-in records is printed in the same
// KEY=VALUE form, so that a saved step can be played again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "descriptors.h"
#include "platform/script_backend.h"
#include "plugin_description.h"

namespace plughost {

struct J2kSaveChoices {
    std::vector<DescriptorItem> items;  // in the order given
    std::optional<int16_t> playMode;
    std::string previewPath;  // where to write what the preview area shows

    bool any() const { return !items.empty() || playMode || !previewPath.empty(); }
};

// Takes `option` when it is --j2k-lossless or --j2k-codestream (options
// without a value) and answers true.
bool takeJ2kFlag(const std::string& option, J2kSaveChoices& choices);
// Takes `option` with its `value` when it is --j2k-rate, --j2k-size,
// --j2k-quality, --descriptor, --play or --preview and answers true; throws
// std::invalid_argument for a value it cannot use.
bool parseJ2kOption(const std::string& option, const std::string& value, J2kSaveChoices& choices);

// "jkmO=jelY,jkrT=20": integers as decimal numbers, enumerations as their
// four-character value.
std::string descriptorText(const std::vector<DescriptorItem>& items);
// The items of such a text; enumerations get the type their key has in
// `terminology`, when it names one. Throws std::invalid_argument.
std::vector<DescriptorItem> parseDescriptorText(const std::string& text);
void typeEnumerations(std::vector<DescriptorItem>& items, const Terminology& terminology);

// Outputs with these extensions are bare codestreams (j2k, j2c, jpc).
bool isCodestreamExtension(const std::string& extension);
// The item that asks for a bare codestream.
DescriptorItem codestreamOnlyItem();

// The preview area of the plug-in's options dialog, and the action that switches the preview on.
constexpr int kJ2kPreviewArea = 1057;
platform::script::Action previewOnAction();

}  // namespace plughost
