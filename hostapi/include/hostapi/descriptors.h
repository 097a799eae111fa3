/* Scripting descriptors: the typed keys a plug-in reads from the step the host
 * is playing back and writes for the step the host records. */
#ifndef HOSTAPI_DESCRIPTORS_H
#define HOSTAPI_DESCRIPTORS_H

#include <stdint.h>

#include "hostapi/four_char_code.h"
#include "hostapi/host_services.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef FourCharCode DescriptorKeyID;
typedef FourCharCode DescriptorTypeID;
typedef FourCharCode DescriptorEnumTypeID;
typedef FourCharCode DescriptorEnumID;

#define typeInteger HOST_FOUR_CHAR_CODE('l', 'o', 'n', 'g')
#define typeEnumerated HOST_FOUR_CHAR_CODE('e', 'n', 'u', 'm')
#define typeBoolean HOST_FOUR_CHAR_CODE('b', 'o', 'o', 'l')

/* How the host plays a recorded step back: show the plug-in's dialog, show it
 * only when the descriptor leaves something open, or never show it. */
enum {
    plugInDialogDisplay = 1,
    plugInDialogDontDisplay = 2,
    plugInDialogSilent = 3
};

typedef struct HostReadDescriptor *PIReadDescriptor;
typedef struct HostWriteDescriptor *PIWriteDescriptor;

typedef struct ReadDescriptorProcs {
    int16_t version;
    /* Starts reading `descriptor`; `keys` lists the keys wanted, ending in 0, or is null. */
    PIReadDescriptor (*openReadDescriptorProc)(HostHandle descriptor, const DescriptorKeyID *keys);
    HostResult (*closeReadDescriptorProc)(PIReadDescriptor reader);
    /* Moves to the next key, in the order the descriptor holds them; false after the last. */
    uint8_t (*getKeyProc)(PIReadDescriptor reader, DescriptorKeyID *key, DescriptorTypeID *type,
                          int32_t *flags);
    HostResult (*getIntegerProc)(PIReadDescriptor reader, int32_t *value);
    HostResult (*getEnumeratedProc)(PIReadDescriptor reader, DescriptorEnumID *value);
    HostResult (*getBooleanProc)(PIReadDescriptor reader, uint8_t *value);
} ReadDescriptorProcs;

typedef struct WriteDescriptorProcs {
    int16_t version;
    PIWriteDescriptor (*openWriteDescriptorProc)(void);
    /* Ends writing and hands over the finished descriptor as a new handle. */
    HostResult (*closeWriteDescriptorProc)(PIWriteDescriptor writer, HostHandle *descriptor);
    HostResult (*putIntegerProc)(PIWriteDescriptor writer, DescriptorKeyID key, int32_t value);
    HostResult (*putEnumeratedProc)(PIWriteDescriptor writer, DescriptorKeyID key,
                                    DescriptorEnumTypeID type, DescriptorEnumID value);
    HostResult (*putBooleanProc)(PIWriteDescriptor writer, DescriptorKeyID key, uint8_t value);
} WriteDescriptorProcs;

enum { plugInDescriptorRecordStep = 1 };

typedef struct PIDescriptorParameters {
    int16_t version;
    int16_t playInfo;   /* plugInDialogDisplay, plugInDialogDontDisplay or plugInDialogSilent */
    int16_t recordInfo; /* plugInDescriptorRecordStep when the host records what the plug-in writes */
    /* The step played back, or null. A plug-in that reads it disposes of it
     * and clears the field; what the plug-in writes takes its place. */
    HostHandle descriptor;
    WriteDescriptorProcs *writeDescriptorProcs;
    ReadDescriptorProcs *readDescriptorProcs;
} PIDescriptorParameters;

#ifdef __cplusplus
}
#endif

#endif
