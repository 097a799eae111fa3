/* The format record: what a host and a format plug-in exchange on every call.
 * The host fills the description of itself and its services; the plug-in
 * describes the document on reading and the piece of pixels it hands over or
 * asks for on every advance-state call. */
#ifndef HOSTAPI_FORMAT_RECORD_H
#define HOSTAPI_FORMAT_RECORD_H

#include <stdint.h>

#include "hostapi/descriptors.h"
#include "hostapi/four_char_code.h"
#include "hostapi/host_services.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The record layout a host of this version offers. */
enum { kCurrentFormatRecordVersion = 1 };

enum { kPlaneMapEntries = 16 };

typedef struct HostRect {
    int32_t top, left, bottom, right;
} HostRect;

typedef struct HostSize {
    int32_t v, h;
} HostSize;

typedef struct HostFileSpec {
    const char *name; /* zero-terminated UTF-8 path of the file */
} HostFileSpec;

/* A 16.16 fixed-point number (resolutions in pixels per inch). */
typedef int32_t HostFixed;

typedef struct FormatRecord {
    int16_t version;     /* kCurrentFormatRecordVersion, or older */
    FourCharCode hostSig;
    int32_t maxData;     /* the most bytes the plug-in may ask for at once; the plug-in may lower it */
    int32_t minDataBytes, maxDataBytes; /* estimate of the file size being written */

    intptr_t dataFork;   /* the open file: a descriptor the platform's file calls take */
    const HostFileSpec *fileSpec;

    int16_t imageMode;   /* plugInMode* */
    HostSize imageSize;
    int16_t depth;       /* bits per sample: 1, 8 or 16 */
    int16_t planes;
    HostFixed imageHRes, imageVRes;
    /* The largest sample value of a 16-bit document as read; 0 leaves it at 65535. */
    uint16_t maxValue;

    /* The piece of pixels of one advance-state call: rows theRect.top to
     * bottom - 1, columns left to right - 1, planes loPlane to hiPlane. Sample
     * (row, column) of plane p lies at data + (row - top) * rowBytes +
     * (column - left) * colBytes + planeMap[p - loPlane] * planeBytes. */
    /* Left non-null by read or write start or continue, it is a piece the
     * host exchanges before the next continue call: it copies it into the
     * document while reading, or fills it while writing. The host calls the
     * continue selector again while each call leaves a new piece. */
    void *data;
    HostRect theRect;
    int16_t loPlane, hiPlane;
    int16_t colBytes;
    int32_t rowBytes;
    int32_t planeBytes;
    int16_t planeMap[kPlaneMapEntries]; /* the host sets it to 0, 1, 2, ... before each call */

    AdvanceStateProc advanceState;
    ProgressProc progressProc;
    HandleProcs *handleProcs;
    BufferProcs *bufferProcs;
    PIDescriptorParameters *descriptorParameters;

    void *parentWindow;  /* the platform window that owns the plug-in's dialogs */
} FormatRecord;

/* The entry every format plug-in exports, under the name its PIPL gives:
 * `data` points to a word the host keeps for the plug-in between calls. */
typedef void (*FormatPluginEntry)(int16_t selector, FormatRecord *record, intptr_t *data, int16_t *result);

#ifdef __cplusplus
}
#endif

#endif
