// Puts a decoded alpha plane (Gray8 or Gray16) into a decoded image of the
// same size: Rgbx8 becomes Rgba8, Gray8 and Alpha8 become GrayAlpha8, and
// Rgba16 takes the alpha into its first sample. Other formats stay as they are.
#pragma once

#include "ResourceLoader/Image/TypedBitmap.h"

namespace ovk {

// Both bitmaps must hold pixels for their width x height, and be of one size.
void MergeAlpha(TypedBitmap& image, const TypedBitmap& alpha);

}  // namespace ovk
