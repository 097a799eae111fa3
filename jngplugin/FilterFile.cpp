#include "FilterFile.h"

#include <cstring>

#include "hostapi/results.h"

int16_t FilterFile(const FormatRecord& record) {
    if (record.fileSpec == nullptr || record.fileSpec->name == nullptr) {
        return formatCannotRead;
    }
    const char* dot = std::strrchr(record.fileSpec->name, '.');
    // Exactly ".jng", so "x.JNG" and "x.jng.bak" are left to other plug-ins.
    return dot != nullptr && std::strcmp(dot, ".jng") == 0 ? noErr : formatCannotRead;
}
