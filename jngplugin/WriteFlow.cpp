/*
 * Carries a host's save sequence for an 8-bit grey or RGB image. EstimateStart reports a byte
 * range. WriteStart picks a pixel layout from the plane count, allocates the held image in
 * JngPluginState and points the host's buffer into it. WriteContinue then hands that held image to
 * the first registered saver for its format and writes the encoded bytes to the data fork.
 * WriteStart must run before WriteContinue, because the held image and its format are set there.
 * Both turn any exception into a host result code.
 */
#include "WriteFlow.h"

#include <algorithm>
#include <limits>

#include "ResourceLoader/Image/DecodeLimits.h"
#include "hostapi/results.h"
#include "ovk/Utils/ImageLoaderRegistry.h"
#include "ovk/Utils/UMemoryOutputStream.h"
#include "platform/kernel.h"

namespace {

// The smallest byte count reported to the host as minDataBytes.
constexpr int32_t kMinimumFileBytes = 24;
// Per-pixel allowance for the upper estimate: a 1000 by 800 image gives 6,400,000 bytes.
constexpr int32_t kEstimatedBytesPerPixel = 8;

// How host planes land in the held bitmap: plane p goes to byte planeMap[p] of each colBytes-wide
// pixel, counted from dataOffset.
struct PlaneLayout {
    ovk::PixelFormat format;
    int16_t colBytes;
    int16_t planeMap[4];
    size_t dataOffset;  // Rgbx8 leaves the first byte of each pixel, the pad, to itself
    uint8_t fill;
};

// Indexed by plane count minus one. For Rgba8, plane 0 goes to byte 3 and plane 3 to byte 0.
const PlaneLayout kLayouts[4] = {
    {ovk::Gray8, 1, {0}, 0, 0},
    {ovk::GrayAlpha8, 2, {1, 0}, 0, 0},
    {ovk::Rgbx8, 4, {2, 1, 0}, 1, 0xFF},
    {ovk::Rgba8, 4, {3, 2, 1, 0}, 0, 0},
};

}  // namespace

// The product is taken in 64 bits and clamped, so huge dimensions report INT32_MAX instead of
// wrapping negative.
int16_t EstimateStart(FormatRecord& record) {
    const int64_t estimate =
        int64_t{record.imageSize.h} * kEstimatedBytesPerPixel * int64_t{record.imageSize.v};
    record.minDataBytes = kMinimumFileBytes;
    record.maxDataBytes = static_cast<int32_t>(
        std::clamp<int64_t>(estimate, 0, std::numeric_limits<int32_t>::max()));
    record.data = nullptr;
    return noErr;
}

// Fills the Software text option that the saver later receives through state.options.
void WritePrepare(JngPluginState& state) {
    state.options.text[ovk::JngSaveOptions::Software] = "Adobe Photoshop - mirelle";
}

int16_t WriteStart(FormatRecord& record, JngPluginState& state) {
    const int32_t width = record.imageSize.h;
    const int32_t height = record.imageSize.v;
    // Planes past the fourth are never requested, because hiPlane stops at planes - 1.
    const int planes = std::min<int>(record.planes, 4);
    // Only 8-bit grey and RGB documents within the PIPL's limits are offered
    // by a host that honours it; anything else would be laid out wrongly.
    if (planes < 1 || record.depth != 8 || width <= 0 || height <= 0 ||
        static_cast<uint32_t>(width) > ovk::kMaxImageDimension ||
        static_cast<uint32_t>(height) > ovk::kMaxImageDimension || record.advanceState == nullptr) {
        return paramErr;
    }
    try {
        // Safe to index: planes is 1 to 4 once the check above passes.
        const PlaneLayout& layout = kLayouts[planes - 1];
        // One rectangle covering the whole image, so a single advanceState call delivers every
        // row.
        record.theRect = HostRect{0, 0, height, width};
        record.planeBytes = record.depth / 8;
        record.loPlane = 0;
        record.hiPlane = static_cast<int16_t>(planes - 1);
        record.colBytes = layout.colBytes;
        for (int p = 0; p < planes; ++p) {
            record.planeMap[p] = layout.planeMap[p];
        }
        // Interleaved rows with no padding: a 3-plane image 100 pixels wide gives 400 bytes per
        // row.
        record.rowBytes = width * record.colBytes;
        ovk::Bitmap& bitmap = state.heldImage.ResetBitmap(width, height);
        state.heldImage.SetFormat(layout.format);
        // The extra dataOffset bytes keep the shifted window inside the buffer. For Rgbx8 the last
        // pixel's highest written byte is pixels + 4N, which is still inside a buffer of 4N + 1
        // bytes.
        uint8_t* pixels = bitmap.AllocatePixels(
            static_cast<size_t>(height) * static_cast<size_t>(record.rowBytes) + layout.dataOffset, layout.fill);
        // The host writes through this pointer during advanceState. For Rgbx8 each pixel's byte 0
        // is never addressed and keeps the fill passed to the allocation.
        record.data = pixels + layout.dataOffset;
        return record.advanceState();
    } catch (...) {
        // Any failure while allocating or preparing the bitmap is reported as lack of memory.
        return memFullErr;
    }
}

int16_t WriteContinue(FormatRecord& record, JngPluginState& state) {
    if (record.advanceState == nullptr) {
        return paramErr;
    }
    try {
        // Encodes the whole file in memory first, so nothing reaches the data fork unless encoding
        // succeeded.
        ovk::UMemoryOutputStream stream(1024);
        ovk::LLoader_Image* saver = ovk::ImageLoaderRegistry::FindSaver(state.heldImage.Format());
        // A file that could not be encoded is a failed write, not an empty file.
        if (saver == nullptr || !saver->Save(stream, state.heldImage, state.options)) {
            return writErr;
        }
        const DWORD size = static_cast<DWORD>(stream.GetSize());
        DWORD written = 0;
        // Writes from offset 0. A short count is treated as a failed write, just like a failed
        // call.
        if (SetFilePointer(record.dataFork, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
            !WriteFile(record.dataFork, stream.Data(), size, &written, nullptr) || written != size) {
            return writErr;
        }
        const int16_t result = record.advanceState();
        // Cleared after the call, so the record keeps no pointer into the held image's pixels.
        record.data = nullptr;
        return result;
    } catch (...) {
        return writErr;
    }
}
