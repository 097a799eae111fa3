// What every image loader/saver of the library offers. The bitmap, pixel
// format and option types belong to the image library that builds on this.
#pragma once

#include <cstdint>

#include "ovk/Utils/UManagedObject.h"

namespace ovk {

class UInputStream;
class UOutputStream;
class TypedBitmap;
class ImageSaveOptions;
enum PixelFormat : int32_t;

class LLoader_Image : public UManagedObject {
public:
    virtual ~LLoader_Image() = default;
    // Fills the format and an empty bitmap of the image's size.
    virtual bool ReadInfo(UInputStream& stream, TypedBitmap& bitmap) = 0;
    virtual bool Load(UInputStream& stream, TypedBitmap& bitmap, int32_t flags) = 0;
    virtual bool Save(UOutputStream& stream, TypedBitmap& bitmap, const ImageSaveOptions& options) = 0;
    // Leaves the stream where it was.
    virtual bool CanLoad(UInputStream& stream) = 0;
    virtual bool CanSave(PixelFormat format) = 0;
};

}  // namespace ovk
