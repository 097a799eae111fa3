/*
 * Produces the options dialog's preview. It reads a rectangle of the document from the host,
 * interleaved per pixel, and, when the options are lossy, compresses it in memory with the chosen
 * settings and decodes it back. The source, decoded and working areas share one GlobalAlloc block
 * that is kept in the globals across renders and freed by ReleasePreview. StartPreview sizes and
 * places the rectangle and PanPreview moves it. RenderPreview fills the decoded area, and
 * PaintPreview draws it, so nothing shows until a render has read the source.
 */
#include "preview.h"

#include <algorithm>
#include <cstring>

#include "decoder_callbacks.h"
#include "encoder_callbacks.h"
#include "encoder_setup.h"
#include "hostapi/results.h"
#include "platform/kernel.h"
#include "write_flow.h"

namespace {

// Lower bound for both the coding target and the working space's size.
constexpr uint64_t kSmallestTarget = 400;
// Size mode: what a whole file spends on headers, and what the rectangle's
// codestream spends on its own.
constexpr uint64_t kFileOverhead = 120;
constexpr uint64_t kRectangleOverhead = 150;

// The buffers, laid out in one block: the document's pixels of the
// rectangle as shown, the decoded pixels as shown, and the working space
// that holds one row of samples while the source is read and the
// compressed bytes afterwards.
struct PreviewBuffers {
    uint8_t* source;
    uint8_t* decoded;
    uint8_t* working;
    // The bytes from working to the block's end, taken from the block's recorded size.
    uint64_t workingSize;
};

// One byte per plane for every plane of the document. For example, 200 x 100 with 4 planes gives
// 80,000. This sizes the source and decoded areas, even though only the shown channels fill them.
uint64_t RectangleBytes(const PluginGlobals* globals, const Preview* preview) {
    return static_cast<uint64_t>(preview->width) * static_cast<uint64_t>(preview->height) *
           static_cast<uint64_t>(globals->planes);
}

// Counts channels, not planes, so a four-plane colour document gives width*height*3.
uint64_t DisplayBytes(const Preview* preview) {
    return static_cast<uint64_t>(preview->width) * static_cast<uint64_t>(preview->height) *
           static_cast<uint64_t>(preview->channels);
}

// Working takes the largest of the rectangle, the floor and two bytes per row pixel. For example,
// a 300 x 200 three-plane rectangle gives 180,000 for each area, needing 540,000 bytes. The block
// is allocated once, zeroed and movable, and reused on later calls.
bool LockBuffers(PluginGlobals* globals, const Preview* preview, PreviewBuffers* buffers) {
    uint64_t rectangle = RectangleBytes(globals, preview);
    uint64_t working = std::max({rectangle, kSmallestTarget, static_cast<uint64_t>(preview->width) * 2});
    uint64_t needed = 2 * rectangle + working;
    // The size is stored in a 32-bit field, so larger totals are refused instead of truncated.
    if (needed > UINT32_MAX) return false;
    if (!globals->previewBuffer) {
        globals->previewBuffer = GlobalAlloc(GHND, static_cast<SIZE_T>(needed));
        if (!globals->previewBuffer) return false;
        globals->previewBufferSize = static_cast<uint32_t>(needed);
    }
    auto* block = static_cast<uint8_t*>(GlobalLock(globals->previewBuffer));
    // Each successful lock here is matched by the GlobalUnlock in RenderPreview.
    if (!block) return false;
    buffers->source = block;
    buffers->decoded = block + rectangle;
    buffers->working = block + 2 * rectangle;
    buffers->workingSize = globals->previewBufferSize - 2 * rectangle;
    return true;
}

// The document's pixels of the rectangle, interleaved as shown.
bool ReadSource(PluginGlobals* globals, const Preview* preview, const PreviewBuffers& buffers) {
    for (int channel = 0; channel < preview->channels; ++channel) {
        for (int32_t y = 0; y < preview->height; ++y) {
            if (FetchHostRow(globals, buffers.working, static_cast<uint16_t>(channel), preview->top + y, preview->left,
                             static_cast<uint32_t>(preview->width)) != noErr) {
                return false;
            }
            uint8_t* out = buffers.source + static_cast<std::size_t>(y) * preview->width * preview->channels + channel;
            for (int32_t x = 0; x < preview->width; ++x)
                out[static_cast<std::size_t>(x) * preview->channels] = buffers.working[x];
        }
    }
    return true;
}

// What the in-memory callbacks share: the rectangle, and the compressed
// bytes in the working space up to `end`.
struct InMemoryCoding {
    PluginGlobals* globals;
    const Preview* preview;
    const PreviewBuffers* buffers;
    uint64_t end;
};

// The encoder's source. It asks the host directly, shifting the encoder's rectangle-relative y and
// x by the rectangle's place in the document. Any host failure stops the encoder.
int32_t PreviewInput(void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* coding = static_cast<InMemoryCoding*>(context);
    int16_t answer = FetchHostRow(coding->globals, samples, component, coding->preview->top + static_cast<int32_t>(y),
                                  coding->preview->left + static_cast<int32_t>(x), count);
    return answer == noErr ? 0 : kInputStopped;
}

// Bytes beyond the working space are refused rather than written past it.
int32_t PreviewWrite(const void* bytes, uint32_t offset, uint32_t count, void* context) {
    auto* coding = static_cast<InMemoryCoding*>(context);
    // Writes carry an offset and need not arrive in order, so end keeps the furthest byte reached.
    // PreviewRead treats end as the codestream's length.
    uint64_t end = static_cast<uint64_t>(offset) + count;
    if (end > coding->buffers->workingSize) return kWriteFailed;
    std::memcpy(coding->buffers->working + offset, bytes, count);
    coding->end = std::max(coding->end, end);
    return 0;
}

// The decoder's input, served from the working space up to end. A request past end copies what
// exists and fails. For example, with end 1000, offset 990 and count 20, it copies 10 bytes and
// returns kReadFailed.
int32_t PreviewRead(void* buffer, uint32_t offset, uint32_t count, void* context) {
    auto* coding = static_cast<InMemoryCoding*>(context);
    uint64_t available = offset < coding->end ? coding->end - offset : 0;
    uint64_t copied = std::min<uint64_t>(count, available);
    if (copied > 0) std::memcpy(buffer, coding->buffers->working + offset, static_cast<std::size_t>(copied));
    return copied < count ? kReadFailed : 0;
}

// The decoder's output, interleaved into the decoded area like the source. Components beyond the
// shown channels, and runs outside the rectangle, are dropped but still answer 0, so decoding
// continues.
int32_t PreviewDecoded(const void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* coding = static_cast<InMemoryCoding*>(context);
    const Preview* preview = coding->preview;
    if (component >= preview->channels || y >= static_cast<uint32_t>(preview->height) ||
        x + static_cast<uint64_t>(count) > static_cast<uint64_t>(preview->width)) {
        return 0;
    }
    const auto* in = static_cast<const uint8_t*>(samples);
    uint8_t* out =
        coding->buffers->decoded + (static_cast<std::size_t>(y) * preview->width + x) * preview->channels + component;
    for (uint32_t i = 0; i < count; ++i) out[static_cast<std::size_t>(i) * preview->channels] = in[i];
    return 0;
}

// The rectangle's share of what the whole file may take.
uint64_t PreviewTarget(const PluginGlobals* globals, const Preview* preview, const SaveOptions& options) {
    uint64_t rectangle = RectangleBytes(globals, preview);
    uint64_t target;
    if (options.sizeMode) {
        // Keeps the division defined for an empty image.
        uint64_t image = std::max<uint64_t>(UncompressedSize(globals), 1);
        // A value below the file overhead would otherwise wrap the subtraction.
        uint64_t size = std::max<uint64_t>(options.value, kFileOverhead);
        target = rectangle * (size - kFileOverhead) / image + kRectangleOverhead;
    } else {
        target = TargetSize(options, rectangle);
    }
    return std::max(target, kSmallestTarget);
}

// Encodes the rectangle with the document's depth and colour space and the options' lossy flag and
// levels. It reads rows through PreviewInput and writes into the working space through
// PreviewWrite. The first failing status is kept, and the encoder is ended whenever it was
// started.
JP2_Error Compress(InMemoryCoding* coding, const SaveOptions& options) {
    PluginGlobals* globals = coding->globals;
    JP2_Compress_Handle encoder = nullptr;
    JP2_Error status = JP2_Compress_Start(&encoder, DecoderAllocate, nullptr, DecoderRelease, nullptr, globals->planes);
    const Preview* preview = coding->preview;
    EncoderSetup setup{false,
                       PreviewInput,
                       coding,
                       PreviewWrite,
                       coding,
                       preview->width,
                       preview->height,
                       globals->bitDepth,
                       globals->colourSpace,
                       options.lossy,
                       options.levels};
    if (status == JP2_OK) status = ConfigureEncoder(encoder, setup);
    // The target never asks for more than the working space holds.
    uint64_t target = std::min(PreviewTarget(globals, preview, options), coding->buffers->workingSize);
    if (status == JP2_OK) status = SetForAll(encoder, JP2_Prop_TargetSize, static_cast<JP2_Property_Value>(target));
    if (status == JP2_OK) status = JP2_Compress_Image(encoder);
    if (encoder) {
        JP2_Error ended = JP2_Compress_End(encoder);
        if (status == JP2_OK) status = ended;
    }
    return status;
}

// Decodes what Compress left in the working space straight into the decoded area. It must follow
// Compress, whose writes set coding->end.
JP2_Error Decompress(InMemoryCoding* coding) {
    JP2_Decompress_Handle decoder = nullptr;
    JP2_Error status =
        JP2_Decompress_Start(&decoder, DecoderAllocate, nullptr, DecoderRelease, nullptr, PreviewRead, coding);
    if (status == JP2_OK) {
        status = JP2_Decompress_SetProp(decoder, JP2_Prop_WriteCallback,
                                        reinterpret_cast<JP2_Property_Value>(PreviewDecoded));
    }
    if (status == JP2_OK) {
        status = JP2_Decompress_SetProp(decoder, JP2_Prop_WriteContext, reinterpret_cast<JP2_Property_Value>(coding));
    }
    if (status == JP2_OK) status = JP2_Decompress_Image(decoder);
    if (decoder) JP2_Decompress_End(decoder);
    return status;
}

}  // namespace

// Grey shows one channel, and other colour spaces show up to three planes. The existing left and
// top are kept but re-clamped for the new size.
void StartPreview(PluginGlobals* globals, Preview* preview, int32_t areaWidth, int32_t areaHeight) {
    preview->width = std::min(areaWidth, globals->width);
    preview->height = std::min(areaHeight, globals->height);
    preview->channels = globals->colourSpace == JP2_ColourSpace_Grey ? 1 : std::min<int>(3, globals->planes);
    PanPreview(globals, preview, preview->left, preview->top);
}

// Relies on the size already being clamped to the image, as StartPreview does, so that each upper
// bound is at least zero.
void PanPreview(const PluginGlobals* globals, Preview* preview, int32_t left, int32_t top) {
    preview->left = std::clamp(left, 0, globals->width - preview->width);
    preview->top = std::clamp(top, 0, globals->height - preview->height);
}

// Returns false only for an empty rectangle or missing memory. A failed read still returns true,
// but leaves painted false.
bool RenderPreview(PluginGlobals* globals, Preview* preview, const SaveOptions& options) {
    PreviewBuffers buffers{};
    if (preview->width <= 0 || preview->height <= 0 || !LockBuffers(globals, preview, &buffers)) return false;
    bool read = ReadSource(globals, preview, buffers);
    std::size_t shown = static_cast<std::size_t>(DisplayBytes(preview));
    // Starting from a copy of the source lets lossless options show the document's own pixels;
    // only the shown channels' bytes are copied.
    std::memcpy(buffers.decoded, buffers.source, shown);
    if (read && options.lossy) {
        InMemoryCoding coding{globals, preview, &buffers, 0};
        // A rectangle that cannot be coded is shown as it is.
        if (Compress(&coding, options) != JP2_OK || Decompress(&coding) != JP2_OK) {
            std::memcpy(buffers.decoded, buffers.source, shown);
        }
    }
    GlobalUnlock(globals->previewBuffer);
    preview->painted = read;
    return true;
}

// Finds the decoded area again at the rectangle's offset in the block and draws it with a row
// stride of width*channels. BeginPaint and EndPaint run even when there is nothing to draw.
void PaintPreview(PluginGlobals* globals, const Preview* preview, HWND area) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(area, &paint);
    if (!context) return;
    if (preview->painted && globals->previewBuffer) {
        auto* block = static_cast<uint8_t*>(GlobalLock(globals->previewBuffer));
        const uint8_t* decoded = block + RectangleBytes(globals, preview);
        DrawPixels(context, 0, 0, preview->width, preview->height, decoded, preview->width * preview->channels,
                   preview->channels);
        GlobalUnlock(globals->previewBuffer);
    }
    EndPaint(area, &paint);
}

// Zeroing the handle and size makes the next LockBuffers allocate afresh for the current
// rectangle.
void ReleasePreview(PluginGlobals* globals) {
    if (globals->previewBuffer) GlobalFree(globals->previewBuffer);
    globals->previewBuffer = nullptr;
    globals->previewBufferSize = 0;
}
