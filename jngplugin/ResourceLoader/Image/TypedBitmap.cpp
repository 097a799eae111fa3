/*
 * Holds at most one heap Bitmap. ResetBitmap frees the old bitmap before making the new one and
 * leaves the format unchanged.
 */
#include "ResourceLoader/Image/TypedBitmap.h"

namespace ovk {

TypedBitmap::~TypedBitmap() { Clear(); }

Bitmap& TypedBitmap::ResetBitmap(int32_t width, int32_t height) {
    Clear();
    bitmap_ = new Bitmap(width, height);
    return *bitmap_;
}

void TypedBitmap::Clear() noexcept {
    delete bitmap_;
    bitmap_ = nullptr;
}

}  // namespace ovk
