/*
 * Keeps registered loaders in an intrusive singly linked list headed by a file-level pointer. Each
 * Entry links itself in when constructed and unlinks itself when destroyed. Lookups walk the list
 * from the head and return the first loader that accepts the stream or pixel format.
 */
#include "ovk/Utils/ImageLoaderRegistry.h"

namespace ovk {

namespace {

// Constant-initialised, so entries may register before any dynamic
// initialisation of this file has run.
ImageLoaderRegistry::Entry* first = nullptr;

}  // namespace

ImageLoaderRegistry::Entry::Entry(LLoader_Image& loader) noexcept : loader_(loader) {
    // Walks to the tail so that list order matches registration order, which decides which loader
    // wins a lookup.
    Entry** link = &first;
    while (*link != nullptr) {
        link = &(*link)->next_;
    }
    *link = this;
}

ImageLoaderRegistry::Entry::~Entry() {
    // Searches for the link that points at this entry and redirects it past the entry, whatever
    // its position. An entry not found changes nothing.
    for (Entry** link = &first; *link != nullptr; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            return;
        }
    }
}

LLoader_Image* ImageLoaderRegistry::FindLoader(UInputStream& stream) {
    for (Entry* entry = first; entry != nullptr; entry = entry->next_) {
        if (entry->loader_.CanLoad(stream)) {
            return &entry->loader_;
        }
    }
    return nullptr;
}

LLoader_Image* ImageLoaderRegistry::FindSaver(PixelFormat format) {
    for (Entry* entry = first; entry != nullptr; entry = entry->next_) {
        if (entry->loader_.CanSave(format)) {
            return &entry->loader_;
        }
    }
    return nullptr;
}

bool ImageLoaderRegistry::Load(UInputStream& stream, TypedBitmap& bitmap, int32_t flags) {
    LLoader_Image* const loader = FindLoader(stream);
    // Loading goes to the first loader that recognises the stream, even if a later one could also
    // load it.
    return loader != nullptr && loader->Load(stream, bitmap, flags);
}

}  // namespace ovk
