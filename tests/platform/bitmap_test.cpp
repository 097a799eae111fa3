// Bitmap resources: device-independent bitmaps read into pixels, shown by
// statics that name them in a dialog template, and refused when malformed.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dialog_template.h"
#include "platform/script_backend.h"
#include "platform/windows.h"

namespace {

namespace dlg = platform::dialog_template;
namespace script = platform::script;

enum { kBitmapLogo = 148, kBitmapTopDown = 149, kBitmapShort = 150, kBitmapPalette = 151, kDialogLogo = 400 };
enum { kControlLogo = 1099, kControlMissing = 1100 };

// A 40-byte header for a 24-bit bitmap of `width` x `height` (negative: top row first).
std::vector<uint8_t> header(int32_t width, int32_t height, uint16_t bits = 24) {
    // put32 writes little-endian; the header holds its own size 40 at offset 0, width at 4, height
    // at 8, one plane at 12 and the bit count at 14, and every other field stays zero. A negative
    // height is stored in two's complement, so -2 becomes 0xFFFFFFFE.
    std::vector<uint8_t> bytes(40, 0);
    auto put32 = [&](std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    bytes[12] = 1;
    bytes[14] = static_cast<uint8_t>(bits);
    return bytes;
}

// 2 x 2 pixels, rows padded from 6 to 8 bytes: top row red, green; bottom row blue, white.
std::vector<uint8_t> bottomUp() {
    std::vector<uint8_t> bytes = header(2, 2);
    const uint8_t rows[] = {255, 0, 0, 255, 255, 255, 0, 0,   // bottom: blue, white (stored blue, green, red)
                            0, 0, 255, 0, 255, 0, 0, 0};      // top: red, green
    bytes.insert(bytes.end(), std::begin(rows), std::end(rows));
    return bytes;
}

// Same 2 x 2 size with a negative height, so the first stored row is the top one; its two rows are
// bottomUp's rows in the opposite order.
std::vector<uint8_t> topDown() {
    std::vector<uint8_t> bytes = header(2, -2);
    const uint8_t rows[] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    bytes.insert(bytes.end(), std::begin(rows), std::end(rows));
    return bytes;
}

// Drops the last pixel byte, which leaves 15 of the 16 bytes that two padded rows need; LoadBitmap
// has to refuse it.
std::vector<uint8_t> cutShort() {
    std::vector<uint8_t> bytes = bottomUp();
    bytes.resize(bytes.size() - 1);
    return bytes;
}

// An 8-bit header followed by 64 zero bytes; the tests only expect LoadBitmap to refuse it.
std::vector<uint8_t> palette() {
    std::vector<uint8_t> bytes = header(2, 2, 8);
    bytes.resize(bytes.size() + 64, 0);
    return bytes;
}

// These vectors must be defined before kResources, which keeps pointers into them. Namespace
// globals in one file are initialised from top to bottom, so this order matters.
const std::vector<uint8_t> kLogo = bottomUp();
const std::vector<uint8_t> kTopDown = topDown();
const std::vector<uint8_t> kShort = cutShort();
const std::vector<uint8_t> kPalette = palette();

constexpr auto kLogoDialog = dlg::dialog(
    WS_POPUP | WS_CAPTION, dlg::Box{0, 0, 100, 60}, "Logo",
    dlg::control(WC_STATIC, "#148", kControlLogo, WS_CHILD | WS_VISIBLE | SS_BITMAP, dlg::Box{5, 5, 20, 20}),
    dlg::control(WC_STATIC, "#4711", kControlMissing, WS_CHILD | WS_VISIBLE | SS_BITMAP, dlg::Box{30, 5, 20, 20}));

// The resource keeps the vector's data pointer and size rather than a copy, so the vector must
// outlive every use of the resource.
PluginResource bitmap(int32_t id, const std::vector<uint8_t>& bytes) {
    return PluginResource{kResourceTypeBitmap, id, kLanguageNeutral, static_cast<uint32_t>(bytes.size()), bytes.data()};
}

const PluginResource kResources[] = {
    bitmap(kBitmapLogo, kLogo),
    bitmap(kBitmapTopDown, kTopDown),
    bitmap(kBitmapShort, kShort),
    bitmap(kBitmapPalette, kPalette),
    {kResourceTypeDialog, kDialogLogo, kLanguageNeutral, static_cast<uint32_t>(kLogoDialog.size), kLogoDialog.data},
};
// The entry count is computed from the array, 5 here, so adding a resource needs no other change.
const PluginResourceDirectory kModule = {kPluginResourceTableVersion, sizeof kResources / sizeof kResources[0],
                                         kResources};

// With no scripted actions the dialog is confirmed, so this ends it with IDOK.
INT_PTR PlainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

TEST(Bitmaps, LoadedWithTheirSizeEitherRowOrder) {
    for (int id : {kBitmapLogo, kBitmapTopDown}) {
        // Both row orders must report a positive 2 by 2 size.
        HBITMAP loaded = LoadBitmap(&kModule, id);
        ASSERT_NE(loaded, nullptr) << id;
        LONG width = 0, height = 0;
        EXPECT_TRUE(GetBitmapSize(loaded, &width, &height));
        EXPECT_EQ(width, 2);
        EXPECT_EQ(height, 2);
        EXPECT_TRUE(DeleteObject(loaded));
        // After DeleteObject the handle is dead, so size queries on it fail.
        EXPECT_FALSE(GetBitmapSize(loaded, &width, &height));
    }
}

TEST(Bitmaps, MissingShortAndPaletteBitmapsAreRefused) {
    for (int id : {4711, static_cast<int>(kBitmapShort), static_cast<int>(kBitmapPalette)}) {
        EXPECT_EQ(LoadBitmap(&kModule, id), nullptr) << id;
    }
    // Deleting a null handle is refused rather than reported as success.
    EXPECT_FALSE(DeleteObject(nullptr));
}

TEST(Bitmaps, AStaticNamingABitmapShowsItAndLetsItGoWithTheDialog) {
    script::clearRecords();
    script::clearActions();
    EXPECT_EQ(DialogBoxParam(&kModule, kDialogLogo, nullptr, PlainProc, 0), IDOK);
    const script::DialogSnapshot& opened = script::dialogs().back().opened;
    EXPECT_EQ(opened.control(kControlLogo)->bitmapWidth, 2);
    EXPECT_EQ(opened.control(kControlLogo)->bitmapHeight, 2);
    // The control naming "#4711" finds no bitmap. The dialog still opens, and that control records
    // a zero width.
    EXPECT_EQ(opened.control(kControlMissing)->bitmapWidth, 0);
}

TEST(Bitmaps, SetImageAnswersTheBitmapShownBefore) {
    HWND stat = CreateWindowEx(0, WC_STATIC, "", WS_CHILD | SS_BITMAP, 0, 0, 10, 10, nullptr, 5, nullptr, nullptr);
    HBITMAP first = LoadBitmap(&kModule, kBitmapLogo);
    HBITMAP second = LoadBitmap(&kModule, kBitmapTopDown);
    // STM_SETIMAGE answers the image shown before: 0 the first time, then first when second
    // replaces it.
    EXPECT_EQ(SendMessage(stat, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
    EXPECT_EQ(SendMessage(stat, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
              reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(SendMessage(stat, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
    DestroyWindow(stat);
    // Bitmaps set by the caller stay the caller's.
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
}

TEST(Screen, DialogsArePlacedOnAScreenOfKnownSize) {
    // Fixed screen metrics make dialog placement predictable in every test.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
}

}  // namespace
