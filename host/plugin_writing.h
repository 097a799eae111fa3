// Saving a document through a format plug-in, as an editor does: the plug-in
// whose PIPL writes the output's extension, the document checked against its
// modes and limits, then the options (its dialog plays the queued actions),
// estimate and write selectors. The output appears only when all went well.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document.h"
#include "descriptors.h"
#include "host_context.h"

namespace plughost {

// The plug-in that writes files with the extension of `path`, or null. Bare
// JPEG 2000 codestreams (.j2k, .j2c, .jpc) go to the plug-in that writes
// .jp2 when none claims them.
const PluginLibrary* findWriter(HostContext& host, const std::string& path);

struct SaveReport {
    int32_t minDataBytes = 0, maxDataBytes = 0;  // the plug-in's estimate of the file
    // The step the plug-in recorded for scripting, when it has scripting.
    std::optional<std::vector<DescriptorItem>> recorded;
};

// Throws HostFailure when the plug-in cannot take the document, reports an
// error, or the user cancels its options. A plug-in with scripting is played
// the host's JPEG 2000 save choices as its descriptor.
SaveReport writeWithPlugin(HostContext& host, const PluginLibrary& plugin, const Document& document,
                           const std::string& path);

}  // namespace plughost
