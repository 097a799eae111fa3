/*
 * Turns plug-in and host result codes into short phrases for the user's messages.
 */
#include "host_context.h"

#include "hostapi/results.h"

namespace plughost {

std::string resultMeaning(int16_t result) {
    switch (result) {
        case noErr: return "success";
        case readErr: return "read error";
        case writErr: return "write error";
        case openErr: return "cannot open the file";
        case dskFulErr: return "disk full";
        case ioErr: return "input/output error";
        case eofErr: return "the file ended early";
        case paramErr: return "bad parameter";
        case memFullErr: return "out of memory";
        case userCanceledErr: return "cancelled";
        case formatBadParameters: return "the plug-in does not serve this request";
        case formatCannotRead: return "the plug-in cannot read this file";
        // Positive codes not listed are taken as the plug-in's own; unlisted negative ones read
        // only "error".
        default: return result > 0 ? "the plug-in has reported the error" : "error";
    }
}

}  // namespace plughost
