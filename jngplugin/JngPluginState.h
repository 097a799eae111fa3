// What the plug-in keeps while it is loaded: the image being read or written
// and the save options. The host's data word is not used; the options live
// as long as the library stays loaded.
#pragma once

#include "ResourceLoader/Image/JngSaveOptions.h"
#include "ResourceLoader/Image/TypedBitmap.h"
#include "hostapi/format_record.h"

class JngPluginState {
public:
    static JngPluginState& Get();

    // Frees the held image; a record whose data points into it is cleared,
    // so that the host is never left holding freed pixels.
    void ReleaseImage(FormatRecord* record);

    ovk::TypedBitmap heldImage;
    ovk::JngSaveOptions options;

private:
    JngPluginState() = default;
};
