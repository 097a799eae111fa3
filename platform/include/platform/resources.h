/* Resources of a module (a plug-in's resource table): strings by id in the
 * current language, and the raw bytes of any resource. */
#ifndef PLATFORM_RESOURCES_H
#define PLATFORM_RESOURCES_H

#include "platform/win_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The resource of this type and id in the current language, else in the
 * neutral set, else in any language; null when there is none. */
const PluginResource *FindResource(HINSTANCE module, FourCharCode type, int id);

/* Copies string `id` into buffer (at most size - 1 bytes, cut at a character
 * boundary, then a terminating zero) and answers the bytes copied; 0 when the
 * string does not exist. */
int LoadString(HINSTANCE module, UINT id, char *buffer, int size);

/* The language resources are chosen in (a Windows language number). */
uint16_t GetThreadUILanguage(void);
void SetThreadUILanguage(uint16_t language);

#ifdef __cplusplus
}
#endif

#endif
