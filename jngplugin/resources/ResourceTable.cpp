// The plug-in's resource table: the PIPL alone, since both dialogs are built
// at run time. Constant data only.
#include "../PluginModule.h"
#include "Pipl.h"

namespace {

constexpr PluginResource kResources[] = {
    PluginResource{kResourceTypePIPL, kPiplId, kLanguageEnglishUS,
                   static_cast<uint32_t>(mirelle_resources::kPipl.size), mirelle_resources::kPipl.data},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PluginResourceDirectory PluginResourceTable = {
    kPluginResourceTableVersion, sizeof kResources / sizeof kResources[0], kResources};
