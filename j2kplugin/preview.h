// The options dialog's preview: a rectangle of the document, compressed and
// decoded in memory with the settings being chosen, shown in the preview area.
#pragma once

#include <cstdint>

#include "plugin_globals.h"
#include "platform/windows.h"

struct Preview {
    // The rectangle of the document shown: its size is the preview area's
    // client size clamped to the image; the user drags it around.
    int32_t left, top, width, height;
    int channels;  // 1 grey, 3 colour: what the area shows of the planes
    // Dragging: where the button went down, and the rectangle's place then.
    bool dragging;
    POINT anchor;
    int32_t anchorLeft, anchorTop;
    bool painted;  // the display holds a picture
};

// Sizes the rectangle for an area of `areaWidth` x `areaHeight` pixels.
void StartPreview(PluginGlobals* globals, Preview* preview, int32_t areaWidth, int32_t areaHeight);

// Moves the rectangle to `left`, `top`, kept inside the image.
void PanPreview(const PluginGlobals* globals, Preview* preview, int32_t left, int32_t top);

// Fills the display with the rectangle as `options` would save it: compressed
// and decoded when lossy, else the document's own pixels. False when there
// is no memory for the buffers.
bool RenderPreview(PluginGlobals* globals, Preview* preview, const SaveOptions& options);

// Draws the display into the preview area.
void PaintPreview(PluginGlobals* globals, const Preview* preview, HWND area);

// Lets the buffers go.
void ReleasePreview(PluginGlobals* globals);
