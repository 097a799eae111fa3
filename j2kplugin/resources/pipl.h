// The plug-in property list and the scripting terminology.
#pragma once

#include "hostapi/aete.h"
#include "hostapi/pipl.h"
#include "../scripting_keys.h"

namespace corvane_resources {

using hostapi::fourCharCode;
namespace pipl = hostapi::pipl;
namespace aete = hostapi::aete;
namespace keys = scripting_keys;

// Reading takes .jp2 and .jpc files, while writing offers .jp2 only. The mode bits and the
// enableInfo expression both list grey, RGB, 16-bit grey and RGB48, and they must be kept in step.
// The first terminology code is the one kTerminology is built with, which ties the scripting keys
// to this plug-in. Images are limited to 32767 pixels on each side, and every one of the twelve
// channel limits is 16.
constexpr auto kPipl = pipl::list(
    pipl::kind(pipl::kFileFormatKind),
    pipl::name("Quenda.jp2"),
    pipl::version(0x00010000),
    pipl::entryPoint("ENTRYPOINT"),
    pipl::terminology(fourCharCode("simP"), fourCharCode("null"), 16000, "Orvelle Quenda.jp2"),
    pipl::supportedModes(pipl::modeBit(plugInModeGrayScale) | pipl::modeBit(plugInModeRGBColor) |
                         pipl::modeBit(plugInModeGray16) | pipl::modeBit(plugInModeRGB48)),
    pipl::enableInfo("in (PSHOP_ImageMode, GrayScaleMode, RGBMode, Gray16Mode, RGB48Mode)"),
    pipl::fileTypeCreator(fourCharCode("8B1F"), fourCharCode("8BIM")),
    pipl::typeCreatorPairs(pipl::kFilteredTypes, pipl::TypeCreator{fourCharCode("8B1F"), fourCharCode("    ")}),
    pipl::extensions(pipl::kReadExtensions, fourCharCode("jp2 "), fourCharCode("jpc ")),
    pipl::extensions(pipl::kWriteExtensions, fourCharCode("jp2 ")),
    pipl::formatFlags(0x30),
    pipl::maximumSize(32767, 32767),
    pipl::maximumChannels(16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16));

// The counts 5 and 2 must equal the number of keys and enumerations joined with +. The key codes
// come from scripting_keys, so the descriptors scripting.cpp reads and writes use these same
// codes. Mode and File Format are typed by their enumerations; the other three keys are integers.
constexpr auto kTerminology = aete::terminology(
    fourCharCode("simP"), "Orvelle Quenda.jp2", "JPEG 2000 file format", 5,
    aete::key(keys::kMode, keys::kModeType, "Mode", "Lossy/lossless compression") +
        aete::key(keys::kMaximumSize, typeInteger, "Maximum File Size (Bytes)", "Maximum file size in bytes") +
        aete::key(keys::kRate, typeInteger, "Compression Rate 1", "Compression Rate (1:x)") +
        aete::key(keys::kFileFormat, keys::kFileFormatType, "File Format",
                  "Decision whether code stream only or JP2 file format should be written") +
        aete::key(keys::kQuality, typeInteger, "Quality", "Compression quality (1..100)"),
    2,
    aete::enumeration(keys::kModeType, aete::value(keys::kLossless, "Lossless", "Lossless compression"),
                      aete::value(keys::kLossy, "Lossy", "Lossy compression")) +
        aete::enumeration(keys::kFileFormatType,
                          aete::value(keys::kCodestreamOnly, "Codestream only", "Only the JPEG 2000 codestream"),
                          aete::value(keys::kJp2File, "JP2 File Format", "A JP2 file with its header boxes")));

}  // namespace corvane_resources
