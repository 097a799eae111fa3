/* The resources a plug-in carries compiled in, in one exported table: the
 * host reads the PIPL from it without calling the plug-in, and the plug-in
 * hands it to the platform layer as its module to load dialogs and strings. */
#ifndef HOSTAPI_RESOURCE_TABLE_H
#define HOSTAPI_RESOURCE_TABLE_H

#include <stdint.h>

#include "hostapi/four_char_code.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kResourceTypePIPL HOST_FOUR_CHAR_CODE('P', 'i', 'P', 'L')
#define kResourceTypeAETE HOST_FOUR_CHAR_CODE('a', 'e', 't', 'e')
#define kResourceTypeString HOST_FOUR_CHAR_CODE('S', 'T', 'R', ' ')
#define kResourceTypeDialog HOST_FOUR_CHAR_CODE('D', 'L', 'O', 'G')
#define kResourceTypeBitmap HOST_FOUR_CHAR_CODE('B', 'M', 'P', ' ')

/* Languages of resources, as Windows numbers them; 0 is the set used when no
 * other language matches. */
enum {
    kLanguageNeutral = 0,
    kLanguageGerman = 1031,
    kLanguageEnglishUS = 1033
};

typedef struct PluginResource {
    FourCharCode type;
    int32_t id;
    uint16_t language;
    uint32_t size;
    const void *bytes;
} PluginResource;

enum { kPluginResourceTableVersion = 1 };

typedef struct PluginResourceDirectory {
    uint32_t version; /* kPluginResourceTableVersion */
    uint32_t count;
    const PluginResource *resources;
} PluginResourceDirectory;

/* The name under which every plug-in exports its PluginResourceDirectory. */
#define kPluginResourceTableSymbol "PluginResourceTable"

#ifdef __cplusplus
}
#endif

#endif
