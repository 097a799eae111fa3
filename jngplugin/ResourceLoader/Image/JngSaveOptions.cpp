/*
 * Turns save options into what the encoders need: the keyword of each text key, the compression as
 * a JPEG quality, and the tEXt chunk body built from the texts that are set.
 */
#include "ResourceLoader/Image/JngSaveOptions.h"

#include <cstring>

namespace ovk {

namespace {

// Indexed by TextKey, so the order here must match the enum's.
const char* const kKeywords[JngSaveOptions::kTextCount] = {
    "Title",  "Author",     "Description", "Copyright", "Creation Time",
    "Software", "Disclaimer", "Warning",   "Source",    "Comment",
};

// Appends the text and then one zero byte; `length` does not count that zero.
void Append(UArray<uint8_t>& bytes, const char* text, int32_t length) {
    const int32_t at = bytes.Add(length + 1);
    std::memcpy(bytes.Data() + at, text, static_cast<size_t>(length));
    bytes.Data()[at + length] = 0;
}

}  // namespace

const char* JngSaveOptions::Keyword(TextKey key) noexcept {
    return key >= 0 && key < kTextCount ? kKeywords[key] : "";
}

int32_t JngSaveOptions::QualityFor(float compression) noexcept {
    // Example: compression 0.25 gives 75, and -1 gives 200, which is held at 100.
    const float quality = (1.0f - compression) * 100.0f;
    // The encoder takes 1 to 100 anyway; holding the value there keeps the
    // conversion defined for any compression, NaN included.
    if (!(quality > 0.0f)) {
        return 0;
    }
    return quality < 100.0f ? static_cast<int32_t>(quality) : 100;
}

bool JngSaveOptions::HasText() const noexcept {
    for (const String& value : text) {
        if (value.Length() > 0) {
            return true;
        }
    }
    return false;
}

UArray<uint8_t> JngSaveOptions::TextBlock() const {
    UArray<uint8_t> bytes;
    for (int32_t key = 0; key < kTextCount; ++key) {
        if (text[key].Length() == 0) {
            continue;
        }
        const char* keyword = kKeywords[key];
        Append(bytes, keyword, static_cast<int32_t>(std::strlen(keyword)));
        Append(bytes, text[key].c_str(), text[key].Length());
    }
    return bytes;
}

}  // namespace ovk
