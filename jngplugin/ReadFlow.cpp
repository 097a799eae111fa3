/*
 * Reads a whole JNG file from the host's handle into memory and decodes it through the loader
 * registry into the state's held image. It then describes that image to the host in the record.
 * ReadStart loads the file and gives the first description. ReadContinue describes the image
 * again, lets the host copy the pixels through advanceState and then clears the record's data
 * pointer. The image stays in the state until a finish selector or a failure releases it.
 */
#include "ReadFlow.h"

#include "hostapi/image_modes.h"
#include "hostapi/results.h"
#include "ovk/Utils/ImageLoaderRegistry.h"
#include "ovk/Utils/UManagedBuffer.h"
#include "ovk/Utils/UMemoryInputStream.h"
#include "platform/kernel.h"

namespace {

// Tells the host what the loaded image is and where its pixels lie: one
// rectangle of all planes, interleaved as the pixel format lays them out.
bool DescribeImage(FormatRecord& record, ovk::TypedBitmap& image) {
    ovk::Bitmap& bitmap = *image.GetBitmap();
    const ovk::PixelFormatInfo& info = image.FormatInfo();
    // Pad bytes are not planes: 4 channels with 8 pad bits give 3 planes, and 32 total bits over 4
    // channels give depth 8. That makes planeBytes 1, colBytes 4 and rowBytes 4 x width.
    const int16_t planes = static_cast<int16_t>(info.channels - info.padBits / 8);
    const int16_t depth = static_cast<int16_t>(info.TotalBits() / info.channels);
    record.imageSize.h = bitmap.Width();
    record.imageSize.v = bitmap.Height();
    record.planes = planes;
    record.depth = depth;
    record.theRect = HostRect{0, 0, bitmap.Height(), bitmap.Width()};
    record.loPlane = 0;
    record.hiPlane = static_cast<int16_t>(planes - 1);
    record.planeBytes = depth / 8;
    record.colBytes = static_cast<int16_t>(info.channels * record.planeBytes);
    record.rowBytes = bitmap.Width() * record.colBytes;
    uint8_t* pixels = bitmap.Pixels();
    record.data = pixels;
    switch (image.Format()) {
    case ovk::Rgba8:
        record.imageMode = plugInModeRGBColor;
        record.planeMap[0] = 3;
        record.planeMap[1] = 2;
        record.planeMap[2] = 1;
        record.planeMap[3] = 0;
        return true;
    case ovk::Rgbx8:
        record.imageMode = plugInModeRGBColor;
        // Byte 0 of each Rgbx8 pixel is the slot MergeAlpha fills with alpha, so the host's data
        // starts one byte in. ReleaseImage therefore clears any data pointer inside the pixels,
        // not only one equal to their start.
        record.data = pixels + 1;
        record.planeMap[0] = 2;
        record.planeMap[1] = 1;
        record.planeMap[2] = 0;
        return true;
    case ovk::GrayAlpha8:
        record.imageMode = plugInModeGrayScale;
        record.planeMap[0] = 1;
        record.planeMap[1] = 0;
        return true;
    case ovk::Gray8:
    case ovk::Alpha8:
        record.imageMode = plugInModeGrayScale;
        return true;
    default:
        return false;
    }
}

}  // namespace

int16_t ReadStart(FormatRecord& record, JngPluginState& state) {
    try {
        DWORD sizeHigh = 0;
        const DWORD size = GetFileSize(record.dataFork, &sizeHigh);
        // A size the platform could not take is no file to read.
        if (size == 0 || size == INVALID_FILE_SIZE || sizeHigh != 0) {
            return openErr;
        }
        // The read must start at byte 0 wherever the handle was left.
        if (SetFilePointer(record.dataFork, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
            return openErr;
        }
        ovk::UManagedBuffer file(size);
        DWORD read = 0;
        // A short read counts as a failed one.
        if (!ReadFile(record.dataFork, file.Data(), size, &read, nullptr) || read != size) {
            return openErr;
        }
        const char* name = record.fileSpec != nullptr && record.fileSpec->name != nullptr
                               ? record.fileSpec->name
                               : "JNG file";
        ovk::UMemoryInputStream stream(file.Data(), size, name);
        if (!ovk::ImageLoaderRegistry::Load(stream, state.heldImage, 0) ||
            !DescribeImage(record, state.heldImage)) {
            return openErr;
        }
        return noErr;
    } catch (...) {
        return readErr;
    }
}

int16_t ReadContinue(FormatRecord& record, JngPluginState& state) {
    if (record.advanceState == nullptr || state.heldImage.GetBitmap() == nullptr) {
        return paramErr;
    }
    // A host may set the plane map back to 0, 1, 2, ... before every call, so
    // the piece is described again right before it is copied.
    DescribeImage(record, state.heldImage);
    const int16_t result = record.advanceState();
    // Cleared so that the host keeps no pointer into the pixels once the copy is done.
    record.data = nullptr;
    return result;
}
