// The save options dialog: the JPEG quality of the image and of the alpha
// channel, and how the alpha channel is coded. It always opens at the
// defaults; OK stores what it shows into the options, Cancel leaves them.
#pragma once

#include "ResourceLoader/Image/JngSaveOptions.h"

enum class OptionsAnswer { kOk, kCancel, kFailed };

OptionsAnswer RunOptionsDialog(bool hasAlpha, ovk::JngSaveOptions& options);

// Control ids.
enum OptionsControl {
    kOkButton = 666,
    kCancelButton = 667,
    kAlphaGroup = 668,
    kPngAlphaRadio = 669,
    kJpegAlphaRadio = 670,
    kCompressionGroup = 671,
    kImageSlider = 672,
    kAlphaSlider = 673,
    kImageLabel = 674,
    kAlphaLabel = 675,
    kSmallerFileLabel = 676,
    kBiggerFileLabel = 677,
    kLastFontedControl = 678,
};
