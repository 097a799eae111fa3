/*
 * Answers the host's question of whether a file is one the plug-in reads. It looks at the first 12
 * bytes and accepts either a bare codestream start or a JP2 signature box.
 */
#include "file_filter.h"

#include <cstring>

#include "hostapi/results.h"
#include "platform/kernel.h"

namespace {

constexpr DWORD kProbeBytes = 12;
// Start of codestream, then the image and tile size marker.
constexpr unsigned char kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
// A JP2 file's signature box.
constexpr unsigned char kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};

}  // namespace

void DoFilterFile(PluginGlobals* globals) {
    HANDLE file = globals->formatRecord->dataFork;
    unsigned char probe[kProbeBytes];
    DWORD got = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !ReadFile(file, probe, kProbeBytes, &got, nullptr) || got < kProbeBytes) {
        return;
    }
    // A codestream needs only its first 4 bytes to match, while a JP2 file needs all 12.
    if (std::memcmp(probe, kCodestreamStart, sizeof kCodestreamStart) == 0 ||
        std::memcmp(probe, kJp2Signature, sizeof kJp2Signature) == 0) {
        *globals->result = noErr;
    } else {
        *globals->result = formatCannotRead;
    }
}
