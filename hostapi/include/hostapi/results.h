/* Result codes of the format-module interface. Zero is success, negative codes
 * are errors the host reports itself, and a positive result means the plug-in
 * has already told the user. */
#ifndef HOSTAPI_RESULTS_H
#define HOSTAPI_RESULTS_H

#include <stdint.h>

typedef int16_t HostResult;

enum {
    noErr = 0,
    dskFulErr = -34,
    ioErr = -36,
    eofErr = -39,
    readErr = -19,
    writErr = -20,
    openErr = -23,
    paramErr = -50,
    memFullErr = -108,
    userCanceledErr = -128,
    formatBadParameters = -30500,
    formatCannotRead = -30501
};

#endif
