/* Kernel services: reading and writing a host file handle, and movable
 * memory blocks. */
#ifndef PLATFORM_KERNEL_H
#define PLATFORM_KERNEL_H

#include "platform/win_types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };
#define INVALID_SET_FILE_POINTER ((DWORD)0xFFFFFFFF)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

/* Moves the file position; answers the new position's low 32 bits (and the
 * high ones through `distanceHigh`), or INVALID_SET_FILE_POINTER. */
DWORD SetFilePointer(HANDLE file, LONG distance, LONG *distanceHigh, DWORD method);
/* Reads until `count` bytes have arrived, the file ends or an error occurs;
 * *moved says how many arrived. FALSE only on an error. */
BOOL ReadFile(HANDLE file, void *buffer, DWORD count, DWORD *moved, void *overlapped);
/* Writes until `count` bytes have gone or an error occurs. */
BOOL WriteFile(HANDLE file, const void *buffer, DWORD count, DWORD *moved, void *overlapped);
DWORD GetFileSize(HANDLE file, DWORD *sizeHigh);

enum { GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040 };
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

/* A block of `size` bytes (zeroed with GMEM_ZEROINIT), or null. */
HGLOBAL GlobalAlloc(UINT flags, SIZE_T size);
void *GlobalLock(HGLOBAL block);
/* TRUE while the block stays locked by an earlier GlobalLock. */
BOOL GlobalUnlock(HGLOBAL block);
/* Null on success, else the block. */
HGLOBAL GlobalFree(HGLOBAL block);
/* The block whose locked address is `pointer`, or null. */
HGLOBAL GlobalHandle(const void *pointer);
SIZE_T GlobalSize(HGLOBAL block);
/* How many blocks are allocated and not yet freed: what a leak check compares. */
SIZE_T GlobalBlocksInUse(void);

#ifdef __cplusplus
}
#endif

#endif
