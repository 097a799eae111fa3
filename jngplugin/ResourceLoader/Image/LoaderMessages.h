// The texts the loaders send to the services' error sink. A message names the
// stream between its two parts: Begin, first text, stream name, second text,
// End.
#pragma once

#include "ovk/Utils/UInputStream.h"

namespace ovk {

struct LoaderMessage {
    const char* first;
    const char* second;
};

namespace message {

constexpr LoaderMessage kNotJng = {"Can't handle \"", "\". This is not a jng file"};
constexpr LoaderMessage kFirstChunkNotHeader = {
    "File \"", "\" is corrupt. The first chunk in a jng file must be the JHDR chunk"};
constexpr LoaderMessage kHeaderCrc = {"File \"", "\" is corrupt. CRC failed in JHDR chunk"};
constexpr LoaderMessage kUnknownColourType = {"File \"",
                                              "\" is corrupt. It uses an unknown color type"};
constexpr LoaderMessage kAlphaTypeUnsupported = {
    "Can't handle file \"", "\". The alpha channel type specified is not supported."};
constexpr LoaderMessage kInterlaceUnsupported = {
    "Can't handle file \"", "\". The specified interlacing method is invalid or not supported."};
constexpr LoaderMessage kNotDeflate = {
    "File \"", "\" is corrupt. Files in png format must use the deflate compression scheme."};
constexpr LoaderMessage kDictionary = {
    "Unexpected zLib dictionary found (there shouldn't be one). \"", " may be a corrupt png file"};
constexpr LoaderMessage kAlphaCorrupt = {"Can't handle file \"",
                                         "\". The embedded alpha channel stream is corrupt."};

}  // namespace message

void ReportMessage(const String& streamName, const LoaderMessage& text);

}  // namespace ovk
