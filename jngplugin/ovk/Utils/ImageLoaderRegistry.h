// The loaders and savers the library knows, in the order they registered.
// Loaders are static objects that register during static initialisation
// through an ImageLoaderRegistry::Entry of their own.
#pragma once

#include <cstdint>

#include "ovk/Utils/LLoader_Image.h"

namespace ovk {

class ImageLoaderRegistry {
public:
    class Entry {
    public:
        explicit Entry(LLoader_Image& loader) noexcept;
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        friend class ImageLoaderRegistry;
        LLoader_Image& loader_;
        Entry* next_ = nullptr;
    };

    // The first registered loader that recognises the stream, or null.
    static LLoader_Image* FindLoader(UInputStream& stream);
    // The first registered saver that takes the format, or null.
    static LLoader_Image* FindSaver(PixelFormat format);
    // False when no loader recognises the stream or the loader fails.
    static bool Load(UInputStream& stream, TypedBitmap& bitmap, int32_t flags);
};

}  // namespace ovk
