// Opening a file through a format plug-in, as an editor does: the candidates
// by extension, the first whose file filter accepts the file, then the read
// selectors with the document checked against the host's and the plug-in's limits.
#pragma once

#include <memory>
#include <string>

#include "document.h"
#include "host_context.h"
#include "imagefiles/image_files.h"

namespace plughost {

// What a plug-in says the document is, read start being enough to know.
struct DocumentDescription {
    const PluginLibrary* plugin = nullptr;
    int imageMode = 0;
    int32_t width = 0, height = 0;
    int16_t depth = 0, planes = 0;
    uint16_t maxValue = 0;
    // Why the host would not open it (a limit, a mode it cannot hold), or empty.
    std::string refusal;
};

struct OpenedDocument {
    std::unique_ptr<Document> document;
    const PluginLibrary* plugin = nullptr;
    int imageMode = 0;
};

// The plug-in that would open `path`, or null when none accepts it.
const PluginLibrary* findReader(HostContext& host, const std::string& path);

// Throws HostFailure when no plug-in accepts the file, a plug-in reports an
// error or the document exceeds a limit.
OpenedDocument readWithPlugin(HostContext& host, const PluginLibrary& plugin, const std::string& path);

// Runs read start and read finish only.
DocumentDescription describeWithPlugin(HostContext& host, const PluginLibrary& plugin, const std::string& path);

using imagefiles::extensionOf;

}  // namespace plughost
