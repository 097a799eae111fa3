// Painting: what a dialog procedure draws between BeginPaint and EndPaint is
// kept in the dialog's record, one picture per window painted on.
#include <algorithm>
#include <cstring>

#include "window.h"

// Device context handed out by BeginPaint and deleted by EndPaint. It remembers only the window
// being painted.
struct PlatformPaintContext {
    PlatformWindow* window;
};

using namespace platform;

extern "C" {

// Marks the owning dialog, not the control, as needing paint. The rectangle and erase flag are
// ignored.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    PlatformWindow* dialog = owningDialog(live(window));
    if (!dialog) return FALSE;
    dialog->needsPaint = true;
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    PlatformWindow* found = live(window);
    if (!found || !paint) return nullptr;
    // paint->rcPaint is always the whole client area.
    paint->hdc = new PlatformPaintContext{found};
    GetClientRect(window, &paint->rcPaint);
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return FALSE;
    delete paint->hdc;
    return TRUE;
}

BOOL DrawPixels(HDC context, int x, int y, int width, int height, const uint8_t* pixels, int stride,
                int bytesPerPixel) {
    // Pixels are 1 or 3 bytes each, and a row's stride must cover at least width times that.
    if (!context || !pixels || width <= 0 || height <= 0 || (bytesPerPixel != 1 && bytesPerPixel != 3) ||
        stride < width * bytesPerPixel) {
        return FALSE;
    }
    // The window is checked again because it may have been destroyed since BeginPaint.
    PlatformWindow* window = live(context->window);
    PlatformWindow* dialog = owningDialog(window);
    if (!dialog || !dialog->record) return FALSE;
    script::PaintedPixels picture;
    // Id 0 stands for the dialog itself.
    picture.controlId = window == dialog ? 0 : window->id;
    picture.x = x;
    picture.y = y;
    picture.width = width;
    picture.height = height;
    picture.bytesPerPixel = bytesPerPixel;
    std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    // Rows are stored packed, with stride padding dropped. Width 3 at 3 bytes per pixel with
    // stride 12 keeps 9 bytes per row.
    picture.pixels.resize(rowBytes * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        std::memcpy(picture.pixels.data() + rowBytes * static_cast<std::size_t>(row),
                    pixels + static_cast<std::size_t>(stride) * static_cast<std::size_t>(row), rowBytes);
    }
    auto& paints = dialog->record->paints;
    // Only the latest picture per control is kept; an earlier one for the same id is replaced.
    paints.erase(std::remove_if(paints.begin(), paints.end(),
                                [&](const auto& earlier) { return earlier.controlId == picture.controlId; }),
                 paints.end());
    paints.push_back(std::move(picture));
    return TRUE;
}

}  // extern "C"
