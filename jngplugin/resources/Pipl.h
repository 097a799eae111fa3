// The plug-in property list: a file-format plug-in for grey and RGB documents
// of at most 32767 x 32767 pixels, reading and writing ".jng".
#pragma once

#include "hostapi/pipl.h"

namespace mirelle_resources {

using hostapi::fourCharCode;
namespace pipl = hostapi::pipl;

constexpr pipl::TypeCreator kJngFileType = {fourCharCode("8B1F"), fourCharCode("    ")};

constexpr auto kPipl = pipl::list(
    pipl::kind(pipl::kFileFormatKind),
    pipl::name("JNG - JPEG Network Graphics"),
    pipl::version(0x00010000),
    pipl::entryPoint("PluginMain"),
    pipl::fileTypeCreator(fourCharCode("JNG "), fourCharCode("8BIM")),
    pipl::typeCreatorPairs(pipl::kReadTypes, kJngFileType),
    pipl::typeCreatorPairs(pipl::kFilteredTypesOther, kJngFileType),
    pipl::extensions(pipl::kReadExtensions, fourCharCode("jng ")),
    pipl::extensions(pipl::kWriteExtensions, fourCharCode("jng ")),
    pipl::maximumSize(32767, 32767),
    pipl::enableInfo("in(PSHOP_ImageMode, RGBMode, GrayScaleMode)"),
    pipl::supportedModes(pipl::modeBit(plugInModeGrayScale) | pipl::modeBit(plugInModeRGBColor)),
    pipl::formatFlags(0x38),
    pipl::maximumChannels(1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4));

}  // namespace mirelle_resources
