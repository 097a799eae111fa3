// Bitmap resources: device-independent bitmaps read from a module's table into
// pixels the dialog layer can show.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "window.h"

// One decoded bitmap. rgb holds width * height * 3 bytes, top row first, in red, green, blue
// order, which is the layout DrawPixels takes with bytesPerPixel 3.
struct PlatformBitmap {
    LONG width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first, three bytes per pixel
};

namespace platform {
namespace {

// Header values readBitmap accepts: a 40-byte info header, 24 bits per pixel, and no compression.
// Anything else is refused.
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint16_t kTrueColourBits = 24;
constexpr uint32_t kUncompressed = 0;
// Larger pictures than this are no logo: refused rather than allocated.
constexpr int32_t kLargestSide = 4096;

// Every bitmap readBitmap makes is registered here until deleteBitmap erases it. liveBitmap and
// GetBitmapSize look handles up here, so a deleted or unknown pointer is refused rather than read.
std::set<PlatformBitmap*>& liveBitmaps() {
    static std::set<PlatformBitmap*> bitmaps;
    return bitmaps;
}

// Little-endian. The caller must have checked that four bytes are in range.
uint32_t read32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t read16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

// Checks the header size at offset 0, one plane at 12, 24 bits at 14 and compression 0 at 16, and
// returns null on any mismatch. The result is registered and released by deleteBitmap.
PlatformBitmap* readBitmap(const uint8_t* bytes, std::size_t size) {
    if (!bytes || size < kInfoHeaderBytes || read32(bytes) != kInfoHeaderBytes) return nullptr;
    auto width = static_cast<int32_t>(read32(bytes + 4));
    auto height = static_cast<int32_t>(read32(bytes + 8));
    if (read16(bytes + 12) != 1 || read16(bytes + 14) != kTrueColourBits || read32(bytes + 16) != kUncompressed) {
        return nullptr;
    }
    // A negative height stores the top row first.
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return nullptr;
    // Stored rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded to 16.
    std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    // size is at least 40 here, so the subtraction cannot wrap. The pixel data must cover every
    // padded row.
    if (size - kInfoHeaderBytes < stride * static_cast<std::size_t>(height)) return nullptr;
    auto* bitmap = new PlatformBitmap;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int32_t row = 0; row < height; ++row) {
        // In a bottom-up bitmap, output row 0 reads the last stored row.
        const uint8_t* in =
            bytes + kInfoHeaderBytes + stride * static_cast<std::size_t>(topDown ? row : height - 1 - row);
        uint8_t* out = bitmap->rgb.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 3;
        for (int32_t x = 0; x < width; ++x) {
            // Stored order is blue, green, red. Swapping bytes 0 and 2 gives red, green, blue.
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    liveBitmaps().insert(bitmap);
    return bitmap;
}

PlatformBitmap* liveBitmap(HBITMAP bitmap) { return bitmap && liveBitmaps().count(bitmap) ? bitmap : nullptr; }

// erase answers 0 for null or unregistered handles, so a second delete returns false without
// freeing anything.
bool deleteBitmap(HBITMAP bitmap) {
    if (!liveBitmaps().erase(bitmap)) return false;
    delete bitmap;
    return true;
}

// Only a static with SS_BITMAP whose text is "#" plus 1 to 9 digits loads a bitmap. The
// 10-character cap keeps stoi within int range. ownsBitmap lets STM_SETIMAGE free the loaded
// bitmap later.
void loadTemplateBitmap(PlatformWindow* control, HINSTANCE module) {
    if (!control->hasClass(WC_STATIC) || (control->style & SS_TYPEMASK) != SS_BITMAP) return;
    const std::string& name = control->text;
    if (name.size() < 2 || name[0] != '#' || name.find_first_not_of("0123456789", 1) != std::string::npos ||
        name.size() > 10) {
        return;
    }
    control->bitmap = LoadBitmap(module, std::stoi(name.substr(1)));
    control->ownsBitmap = control->bitmap != nullptr;
}

}  // namespace platform

extern "C" {

HBITMAP LoadBitmap(HINSTANCE module, int id) {
    const PluginResource* resource = FindResource(module, kResourceTypeBitmap, id);
    if (!resource) return nullptr;
    return platform::readBitmap(static_cast<const uint8_t*>(resource->bytes), resource->size);
}

BOOL GetBitmapSize(HBITMAP bitmap, LONG* width, LONG* height) {
    PlatformBitmap* found = platform::liveBitmap(bitmap);
    if (!found) return FALSE;
    if (width) *width = found->width;
    if (height) *height = found->height;
    return TRUE;
}

}  // extern "C"
