// The plug-in's resource table: the host reads the PIPL from it, and the
// platform layer loads dialogs and strings from it. Constant data only.
#include "../plugin_module.h"
#include "about_dialog.h"
#include "logo_bitmap.h"
#include "options_dialog.h"
#include "pipl.h"
#include "strings.h"

namespace {

using namespace corvane_resources;

// The length is N - 1, so the stored byte count leaves out the terminating NUL. It counts bytes,
// not characters, which matters for the Cyrillic texts.
template <std::size_t N>
constexpr PluginResource String(int32_t id, uint16_t language, const char (&text)[N]) {
    return PluginResource{kResourceTypeString, id, language, static_cast<uint32_t>(N - 1), text};
}

// This accepts any built template that exposes size and data. The language defaults to neutral, so
// only the German entries pass one.
template <typename Bytes>
constexpr PluginResource Encoded(FourCharCode type, int32_t id, const Bytes& bytes,
                                 uint16_t language = kLanguageNeutral) {
    return PluginResource{type, id, language, static_cast<uint32_t>(bytes.size), bytes.data};
}

// Entries that share a type and id differ only in language, as the options dialog and four of the
// messages do. The two host messages exist in the neutral set only. The bitmap's size is taken
// with sizeof over the whole byte array.
constexpr PluginResource kResources[] = {
    Encoded(kResourceTypePIPL, kPiplId, kPipl),
    Encoded(kResourceTypeAETE, kTerminologyId, kTerminology),
    Encoded(kResourceTypeDialog, kDialogAbout, kAboutDialog),
    Encoded(kResourceTypeDialog, kDialogOptions, kOptionsDialogRussian),
    Encoded(kResourceTypeDialog, kDialogOptions, kOptionsDialogGerman, kLanguageGerman),
    PluginResource{kResourceTypeBitmap, kBitmapLogo, kLanguageNeutral, sizeof kLogoBitmap, kLogoBitmap},
    String(kStringUnsupportedFeatures, kLanguageNeutral, kUnsupportedRussian),
    String(kStringUnsupportedFeatures, kLanguageGerman, kUnsupportedGerman),
    String(kStringCompressionFailed, kLanguageNeutral, kCompressionFailedRussian),
    String(kStringCompressionFailed, kLanguageGerman, kCompressionFailedGerman),
    String(kStringDecompressionFailed, kLanguageNeutral, kDecompressionFailedRussian),
    String(kStringDecompressionFailed, kLanguageGerman, kDecompressionFailedGerman),
    String(kStringImageIncomplete, kLanguageNeutral, kImageIncompleteRussian),
    String(kStringImageIncomplete, kLanguageGerman, kImageIncompleteGerman),
    String(kStringHostTooOld, kLanguageNeutral, kHostTooOld),
    String(kStringHostIncompatible, kLanguageNeutral, kHostIncompatible),
};

}  // namespace

// C linkage and default visibility keep the symbol's name unmangled and exported for the host to
// find. The entry count is computed from the array, so adding a resource needs no other change.
extern "C" __attribute__((visibility("default"))) const PluginResourceDirectory PluginResourceTable = {
    kPluginResourceTableVersion, sizeof kResources / sizeof kResources[0], kResources};
