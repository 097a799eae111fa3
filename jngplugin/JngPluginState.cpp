#include "JngPluginState.h"

#include <functional>

#include "ovk/Utils/SystemServices.h"

JngPluginState& JngPluginState::Get() {
    // The services are made first, so that they outlive the state, whose
    // texts and pixels go back to their memory manager at exit.
    ovk::SystemServices::Get();
    static JngPluginState state;
    return state;
}

void JngPluginState::ReleaseImage(FormatRecord* record) {
    const ovk::Bitmap* bitmap = heldImage.GetBitmap();
    if (record != nullptr && record->data != nullptr && bitmap != nullptr && bitmap->HasPixels()) {
        const uint8_t* begin = bitmap->Pixels();
        const auto* data = static_cast<const uint8_t*>(record->data);
        if (std::less_equal<const uint8_t*>()(begin, data) &&
            std::less<const uint8_t*>()(data, begin + bitmap->PixelBytes())) {
            record->data = nullptr;
        }
    }
    heldImage.Clear();
}
