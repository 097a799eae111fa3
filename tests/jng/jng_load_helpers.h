// Runs the JNG loader over bytes in memory and reports what came of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ResourceLoader/Image/JngLoader.h"
#include "ResourceLoader/Image/JngSaveOptions.h"
#include "ovk/Utils/ErrorDescription.h"
#include "ovk/Utils/UMemoryInputStream.h"
#include "ovk/Utils/UMemoryOutputStream.h"

namespace jngtest {

// Everything one load leaves behind. It is filled in even when the load fails or throws, so tests
// can check the partial state a failure leaves.
struct LoadOutcome {
    bool loaded = false;
    bool threw = false;
    std::string error;  // the ErrorDescription's message when it threw
    ovk::PixelFormat format = ovk::Rgba8;
    int width = 0;
    int height = 0;
    // Copied only from a load that reported success and left pixels; otherwise it stays empty.
    std::vector<uint8_t> pixels;
};

// Wraps the bytes in a memory stream called name, so any message the loader sends carries that
// name. Only ErrorDescription exceptions are caught; any other exception escapes to the test.
inline LoadOutcome LoadJng(const std::vector<uint8_t>& file, const char* name = "test.jng") {
    LoadOutcome outcome;
    ovk::JngLoader loader;
    ovk::UMemoryInputStream stream(file.data(), static_cast<int64_t>(file.size()), name);
    ovk::TypedBitmap bitmap;
    try {
        outcome.loaded = loader.Load(stream, bitmap, 0);
    } catch (const ovk::ErrorDescription& error) {
        outcome.threw = true;
        outcome.error = error.Message();
    }
    // Read after the try block, so the format and size are whatever the loader had set before it
    // failed or threw.
    outcome.format = bitmap.Format();
    if (const ovk::Bitmap* image = bitmap.GetBitmap()) {
        outcome.width = image->Width();
        outcome.height = image->Height();
        if (outcome.loaded && image->HasPixels()) {
            outcome.pixels.assign(image->Pixels(), image->Pixels() + image->PixelBytes());
        }
    }
    return outcome;
}

// A bitmap of `format` holding `pixels` (laid out as that format says).
inline void FillBitmap(ovk::TypedBitmap& bitmap, ovk::PixelFormat format, int width, int height,
                       const std::vector<uint8_t>& pixels) {
    // Pixel memory is sized to the vector given, not to width, height and format, so the caller
    // must supply a buffer that matches them.
    ovk::Bitmap& image = bitmap.ResetBitmap(width, height);
    bitmap.SetFormat(format);
    uint8_t* out = image.AllocatePixels(pixels.size(), 0);
    std::copy(pixels.begin(), pixels.end(), out);
}

// Returns the stream's bytes whether or not Save succeeded. The result reaches the caller only
// through saved.
inline std::vector<uint8_t> SaveJng(ovk::TypedBitmap& bitmap, const ovk::JngSaveOptions& options,
                                    bool* saved = nullptr) {
    ovk::JngLoader saver;
    ovk::UMemoryOutputStream stream(1024);
    const bool result = saver.Save(stream, bitmap, options);
    if (saved != nullptr) {
        *saved = result;
    }
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.GetSize());
}

// Builds the bitmap from raw pixels and drops the Save result, so a failed save shows only as
// output the test does not expect.
inline std::vector<uint8_t> SaveJng(ovk::PixelFormat format, int width, int height,
                                    const std::vector<uint8_t>& pixels,
                                    const ovk::JngSaveOptions& options = {}) {
    ovk::TypedBitmap bitmap;
    FillBitmap(bitmap, format, width, height, pixels);
    return SaveJng(bitmap, options);
}

}  // namespace jngtest
