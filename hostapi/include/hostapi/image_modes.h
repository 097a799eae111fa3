/* Document modes. A PIPL's channel limits list one count per mode, in this order. */
#ifndef HOSTAPI_IMAGE_MODES_H
#define HOSTAPI_IMAGE_MODES_H

enum {
    plugInModeBitmap = 0,
    plugInModeGrayScale = 1,
    plugInModeIndexedColor = 2,
    plugInModeRGBColor = 3,
    plugInModeCMYKColor = 4,
    plugInModeHSLColor = 5,
    plugInModeHSBColor = 6,
    plugInModeMultichannel = 7,
    plugInModeDuotone = 8,
    plugInModeLabColor = 9,
    plugInModeGray16 = 10,
    plugInModeRGB48 = 11
};

enum { plugInModeCount = 12 };

#endif
