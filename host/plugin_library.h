// A loaded plug-in: its shared library, its resources and its entry.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostapi/format_record.h"
#include "hostapi/resource_table.h"
#include "plugin_description.h"

namespace plughost {

class PluginLibrary {
public:
    // Loads the library and reads its PIPL without calling it; throws
    // std::runtime_error when it is no format plug-in.
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& path() const { return path_; }
    std::string fileName() const;
    const PluginDescription& description() const { return description_; }
    const std::optional<Terminology>& terminology() const { return terminology_; }
    FormatPluginEntry entry() const { return entry_; }

    bool readsExtension(const std::string& extension) const;
    bool writesExtension(const std::string& extension) const;

private:
    const PluginResource* findResource(FourCharCode type, int32_t id) const;

    std::string path_;
    void* handle_ = nullptr;
    const PluginResourceDirectory* resources_ = nullptr;
    PluginDescription description_;
    std::optional<Terminology> terminology_;
    FormatPluginEntry entry_ = nullptr;
};

// Every plug-in (*.8bi) in a folder, by file name; files that are no plug-in
// are reported through `warn` and skipped.
std::vector<std::unique_ptr<PluginLibrary>> discoverPlugins(const std::string& folder,
                                                            const std::function<void(const std::string&)>& warn);

}  // namespace plughost
