// A module's resources, chosen by language as the system's resource loader does.
#include <algorithm>
#include <cstring>

#include "platform/resources.h"

namespace {

// One process-wide UI language, neutral until set.
uint16_t& uiLanguage() {
    static uint16_t language = kLanguageNeutral;
    return language;
}

}  // namespace

extern "C" {

// Preference is an exact UI-language match, then the first neutral one, then the first with the
// right type and id.
const PluginResource* FindResource(HINSTANCE module, FourCharCode type, int id) {
    if (!module || !module->resources) return nullptr;
    const PluginResource* neutral = nullptr;
    const PluginResource* any = nullptr;
    for (uint32_t i = 0; i < module->count; ++i) {
        const PluginResource& resource = module->resources[i];
        if (resource.type != type || resource.id != id) continue;
        if (resource.language == uiLanguage()) return &resource;
        if (resource.language == kLanguageNeutral && !neutral) neutral = &resource;
        if (!any) any = &resource;
    }
    return neutral ? neutral : any;
}

int LoadString(HINSTANCE module, UINT id, char* buffer, int size) {
    // Returns bytes copied. The buffer is emptied first so that a missing string leaves "".
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    const PluginResource* resource = FindResource(module, kResourceTypeString, static_cast<int>(id));
    if (!resource) return 0;
    const char* text = static_cast<const char*>(resource->bytes);
    // The resource is not assumed to be NUL-terminated; at most size - 1 of its bytes fit.
    std::size_t length = std::min<std::size_t>(resource->size, static_cast<std::size_t>(size - 1));
    // Never cut a UTF-8 sequence in two.
    while (length > 0 && length < resource->size && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        // For example, size 4 and a 3-byte character at index 2 give length 3, where text[3] is a
        // continuation byte, so length drops to 2. The length < resource->size test skips trimming
        // when the whole text fits.
        --length;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

uint16_t GetThreadUILanguage(void) {
    return uiLanguage();
}

void SetThreadUILanguage(uint16_t language) {
    // Affects every later FindResource and LoadString.
    uiLanguage() = language;
}

}  // extern "C"
