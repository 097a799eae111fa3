/* The basic types of the platform layer, shaped after the system interfaces
 * the plug-ins were written against, so that plug-in code keeps their form.
 * Texts are UTF-8. */
#ifndef PLATFORM_WIN_TYPES_H
#define PLATFORM_WIN_TYPES_H

#include <stddef.h>
#include <stdint.h>

#include "hostapi/resource_table.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef size_t SIZE_T;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

typedef struct PlatformWindow *HWND;
typedef struct PlatformFont *HFONT;
typedef struct PlatformPaintContext *HDC;
typedef struct PlatformGlobalBlock *HGLOBAL;
/* A plug-in's module is its resource table. */
typedef const PluginResourceDirectory *HINSTANCE;
/* An open file: a descriptor of the host process. */
typedef intptr_t HANDLE;
#define INVALID_HANDLE_VALUE ((HANDLE)-1)

typedef struct RECT {
    LONG left, top, right, bottom;
} RECT;

typedef struct POINT {
    LONG x, y;
} POINT;

typedef struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
} MSG;

#define LOWORD(value) ((uint16_t)((uintptr_t)(value) & 0xFFFF))
#define HIWORD(value) ((uint16_t)(((uintptr_t)(value) >> 16) & 0xFFFF))
#define MAKELONG(low, high) ((LONG)(((uint32_t)(uint16_t)(low)) | (((uint32_t)(uint16_t)(high)) << 16)))
#define MAKEWPARAM(low, high) ((WPARAM)(uint32_t)MAKELONG(low, high))
#define MAKELPARAM(low, high) ((LPARAM)(uint32_t)MAKELONG(low, high))
/* Signed coordinates packed in an LPARAM by mouse messages. */
#define GET_X_LPARAM(lp) ((int)(int16_t)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(int16_t)HIWORD(lp))

#ifdef __cplusplus
}
#endif

#endif
