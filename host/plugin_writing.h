// Saving a document through a format plug-in, as an editor does: the plug-in
// whose PIPL writes the output's extension, the document checked against its
// modes and limits, then the options (its dialog plays the queued actions),
// estimate and write selectors. The output appears only when all went well.
#pragma once

#include <string>

#include "document.h"
#include "host_context.h"

namespace plughost {

// The plug-in that writes files with the extension of `path`, or null.
const PluginLibrary* findWriter(HostContext& host, const std::string& path);

// Throws HostFailure when the plug-in cannot take the document, reports an
// error, or the user cancels its options.
void writeWithPlugin(HostContext& host, const PluginLibrary& plugin, const Document& document,
                     const std::string& path);

}  // namespace plughost
