/* Services the host offers a format plug-in through its format record. The
 * procedures carry no context: a host serves one plug-in call at a time and
 * knows which document it belongs to. */
#ifndef HOSTAPI_HOST_SERVICES_H
#define HOSTAPI_HOST_SERVICES_H

#include <stdint.h>

#include "hostapi/results.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A relocatable block owned by the host, such as the plug-in's data word. */
typedef struct HostHandleBlock *HostHandle;

typedef struct HandleProcs {
    int16_t version;
    HostHandle (*newProc)(int32_t size);
    void (*disposeProc)(HostHandle handle);
    int32_t (*getSizeProc)(HostHandle handle);
    HostResult (*setSizeProc)(HostHandle handle, int32_t size);
    /* Pins the block and answers its address; `moveHigh` is a placement hint. */
    void *(*lockProc)(HostHandle handle, uint8_t moveHigh);
    void (*unlockProc)(HostHandle handle);
} HandleProcs;

typedef struct HostBufferBlock *BufferID;

typedef struct BufferProcs {
    int16_t version;
    HostResult (*allocateProc)(int32_t size, BufferID *buffer);
    void *(*lockProc)(BufferID buffer, uint8_t moveHigh);
    void (*unlockProc)(BufferID buffer);
    void (*freeProc)(BufferID buffer);
    /* Bytes the host could still hand out as buffers. */
    int32_t (*spaceProc)(void);
} BufferProcs;

/* Copies the piece the exchange fields describe between `data` and the
 * document; a non-zero answer means the user cancelled or the host failed. */
typedef HostResult (*AdvanceStateProc)(void);

/* Reports that `done` of `total` units of work are finished. */
typedef void (*ProgressProc)(int32_t done, int32_t total);

#ifdef __cplusplus
}
#endif

#endif
