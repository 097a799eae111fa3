/*
 * Loads file-format plug-ins as shared libraries and reads what they declare about themselves. The
 * constructor opens the library, finds its exported resource table and reads the first PIPL found
 * there. It then resolves the entry point the PIPL names and, when scripting is declared, reads
 * the terminology resource of the stated id. A PluginLibrary holds its library handle for its
 * whole life, and the resource pointers it hands out point into that loaded library.
 * discoverPlugins loads every .8bi file in a folder in sorted path order, reporting and skipping
 * each one that fails.
 */
#include "plugin_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "hostapi/pipl.h"

namespace plughost {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& extension) {
    return std::find(list.begin(), list.end(), extension) != list.end();
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    // RTLD_NOW makes unresolved symbols fail here at load rather than later on a call. RTLD_LOCAL
    // keeps one plug-in's symbols from resolving another's.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(std::string("cannot load: ") + dlerror());
    // A constructor that throws runs no destructor, so the handle is closed here before the
    // exception is passed on.
    try {
        resources_ = static_cast<const PluginResourceDirectory*>(dlsym(handle_, kPluginResourceTableSymbol));
        if (!resources_ || resources_->version != kPluginResourceTableVersion) {
            throw std::runtime_error("no resource table");
        }
        const PluginResource* pipl = nullptr;
        // The first PIPL resource in the table is the one used.
        for (uint32_t i = 0; i < resources_->count && !pipl; ++i) {
            if (resources_->resources[i].type == kResourceTypePIPL) pipl = &resources_->resources[i];
        }
        if (!pipl) throw std::runtime_error("no PIPL resource");
        description_ = readPipl(static_cast<const uint8_t*>(pipl->bytes), pipl->size);
        if (description_.kind != hostapi::pipl::kFileFormatKind) throw std::runtime_error("not a file-format plug-in");
        if (description_.entryPoint.empty()) throw std::runtime_error("the PIPL names no entry point");
        entry_ = reinterpret_cast<FormatPluginEntry>(dlsym(handle_, description_.entryPoint.c_str()));
        if (!entry_) throw std::runtime_error("entry point " + description_.entryPoint + " not found");
        if (description_.scripting) {
            // When no resource matches, terminology_ is left as constructed; a matching but
            // malformed resource throws and rejects the plug-in.
            if (const PluginResource* aete = findResource(kResourceTypeAETE, description_.scripting->terminologyId)) {
                terminology_ = readTerminology(static_cast<const uint8_t*>(aete->bytes), aete->size);
            }
        }
    } catch (...) {
        dlclose(handle_);
        throw;
    }
}

PluginLibrary::~PluginLibrary() {
    dlclose(handle_);
}

std::string PluginLibrary::fileName() const {
    return std::filesystem::path(path_).filename().string();
}

bool PluginLibrary::readsExtension(const std::string& extension) const {
    return contains(description_.readExtensions, extension);
}

bool PluginLibrary::writesExtension(const std::string& extension) const {
    return contains(description_.writeExtensions, extension);
}

// A linear search returning the first resource matching both type and id, or nullptr when none
// does.
const PluginResource* PluginLibrary::findResource(FourCharCode type, int32_t id) const {
    for (uint32_t i = 0; i < resources_->count; ++i) {
        if (resources_->resources[i].type == type && resources_->resources[i].id == id) return &resources_->resources[i];
    }
    return nullptr;
}

std::vector<std::unique_ptr<PluginLibrary>> discoverPlugins(const std::string& folder,
                                                            const std::function<void(const std::string&)>& warn) {
    std::vector<std::string> paths;
    std::error_code error;
    // Given an error_code, a folder that cannot be opened leaves the loop empty instead of
    // throwing. The extension test is case-sensitive, so ".8BI" files are not picked up.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".8bi") paths.push_back(entry.path().string());
    }
    if (error) warn("cannot list plug-ins in " + folder + ": " + error.message());
    // Sorting makes the load order, and so the order of plugin listings, the same from run to run.
    std::sort(paths.begin(), paths.end());
    std::vector<std::unique_ptr<PluginLibrary>> plugins;
    for (const std::string& path : paths) {
        try {
            plugins.push_back(std::make_unique<PluginLibrary>(path));
        } catch (const std::exception& failure) {
            // A failing plug-in is reported with its path and skipped; the rest still load.
            warn(path + ": " + failure.what());
        }
    }
    return plugins;
}

}  // namespace plughost
