// What the host adds to saving through a plug-in with scripting: the save
// choices played back as the step's descriptor, and the picture its options
// dialog's preview showed.
#pragma once

#include <string>

#include "hostapi/format_record.h"
#include "host_context.h"

namespace plughost {

// Hands the plug-in the JPEG 2000 save choices as the descriptor of the step
// played back (a bare codestream for .j2k, .j2c and .jpc outputs): silently,
// or showing the dialog when actions are queued for it or --play says so.
void playSaveChoices(const HostContext& host, const PluginLibrary& plugin, const std::string& path,
                     FormatRecord& record);

// Throws a HostFailure that says why the options were not chosen, when it is
// known: the user cancelled the dialog, or the played descriptor was refused
// without a dialog. `dialogsBefore` counts the dialogs shown before options start.
void explainOptionsRefusal(const HostContext& host, const PluginLibrary& plugin, const std::string& path,
                           int16_t result, std::size_t dialogsBefore);

// Writes what the preview area of the last dialog showed when it closed to
// the --preview file, as PNG; a warning when it showed nothing.
void writePreviewPicture(const HostContext& host);

}  // namespace plughost
