/* Windows, dialogs and controls: modal dialogs from resources or in-memory
 * templates, run by a dialog procedure that receives messages; controls
 * found by id; timers; message boxes; painting. Which backend shows them is
 * chosen by the host (see platform/script_backend.h). */
#ifndef PLATFORM_WINDOWS_H
#define PLATFORM_WINDOWS_H

#include "platform/win_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlatformBitmap *HBITMAP;
/* A font or a bitmap, as DeleteObject takes them. */
typedef void *HGDIOBJ;

typedef INT_PTR (*DLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Messages a dialog procedure receives. */
enum {
    WM_DESTROY = 0x0002,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_SETFONT = 0x0030,
    WM_GETFONT = 0x0031,
    WM_GETDLGCODE = 0x0087,
    WM_KEYDOWN = 0x0100,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205
};

/* Text messages every window answers. */
enum {
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E
};

/* Command ids of the standard buttons, and what MessageBox answers. */
enum { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

/* Notification codes in the high word of WM_COMMAND's wParam. */
enum { BN_CLICKED = 0, EN_CHANGE = 0x0300 };

/* Scroll codes in the low word of WM_HSCROLL and WM_VSCROLL's wParam. */
enum { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_THUMBPOSITION = 4, SB_ENDSCROLL = 8 };
enum { TB_THUMBPOSITION = 4, TB_ENDTRACK = 8 };

/* Key state in wParam of mouse messages. */
enum { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002 };

/* Virtual keys the dialog layer knows. */
enum { VK_RETURN = 13, VK_ESCAPE = 27 };

/* Window styles. */
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define DS_MODALFRAME 0x00000080u

/* Button styles (low four bits). */
enum {
    BS_PUSHBUTTON = 0,
    BS_DEFPUSHBUTTON = 1,
    BS_CHECKBOX = 2,
    BS_AUTOCHECKBOX = 3,
    BS_RADIOBUTTON = 4,
    BS_GROUPBOX = 7,
    BS_AUTORADIOBUTTON = 9
};
enum { BS_TYPEMASK = 0x0F };

/* Static styles. A static with SS_BITMAP whose template text is "#id" shows
 * the module's bitmap resource `id`. */
enum { SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_GRAYRECT = 5, SS_BITMAP = 14 };
enum { SS_TYPEMASK = 0x1F };

/* Scroll bar styles. */
enum { SBS_HORZ = 0, SBS_VERT = 1 };

/* Trackbar styles. */
enum { TBS_FIXEDLENGTH = 0x0040 };

/* Window classes. */
#define WC_BUTTON "BUTTON"
#define WC_STATIC "STATIC"
#define WC_EDIT "EDIT"
#define WC_SCROLLBAR "SCROLLBAR"
#define TRACKBAR_CLASS "msctls_trackbar32"

/* Button state. */
enum { BST_UNCHECKED = 0, BST_CHECKED = 1 };
enum { BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1 };

/* Statics showing a bitmap: STM_SETIMAGE answers the bitmap shown before. */
enum { STM_SETIMAGE = 0x0172, STM_GETIMAGE = 0x0173 };
enum { IMAGE_BITMAP = 0 };

/* Edit controls. */
enum { EM_LIMITTEXT = 0x00C5 };

/* Scroll bars, used as spin controls: a position within a range. */
enum { SBM_SETPOS = 0x00E0, SBM_GETPOS = 0x00E1, SBM_SETRANGE = 0x00E2, SBM_GETRANGE = 0x00E3 };

/* Trackbars. */
enum {
    TBM_GETPOS = 0x0400,
    TBM_GETRANGEMIN = 0x0401,
    TBM_GETRANGEMAX = 0x0402,
    TBM_SETPOS = 0x0405,
    TBM_SETRANGE = 0x0406,
    TBM_SETTHUMBLENGTH = 0x041B,
    TBM_GETTHUMBLENGTH = 0x041C
};

/* What a control asks of the dialog manager through WM_GETDLGCODE. */
enum { DLGC_WANTALLKEYS = 0x0004 };

/* Message box styles. */
enum {
    MB_OK = 0x00000000,
    MB_OKCANCEL = 0x00000001,
    MB_YESNO = 0x00000004,
    MB_ICONHAND = 0x00000010,
    MB_ICONQUESTION = 0x00000020,
    MB_ICONEXCLAMATION = 0x00000030,
    MB_ICONASTERISK = 0x00000040
};
enum { MB_TYPEMASK = 0x0000000F, MB_ICONMASK = 0x000000F0 };

enum { SW_HIDE = 0, SW_SHOW = 5 };

/* Modal dialogs. The template is one of this layer's encoding
 * (platform/dialog_template.h); DialogBoxParam finds it in the module's
 * dialog resources in the current language. -1 means the dialog could not be
 * created. */
INT_PTR DialogBoxParam(HINSTANCE module, int templateId, HWND owner, DLGPROC procedure, LPARAM parameter);
INT_PTR DialogBoxIndirectParam(HINSTANCE module, const void *dialogTemplate, HWND owner, DLGPROC procedure,
                               LPARAM parameter);
BOOL EndDialog(HWND dialog, INT_PTR result);

/* Child windows created at run time, by class name. */
HWND CreateWindowEx(DWORD extendedStyle, const char *className, const char *text, DWORD style, int x, int y,
                    int width, int height, HWND parent, INT_PTR id, HINSTANCE module, void *parameter);
BOOL DestroyWindow(HWND window);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
HWND GetParent(HWND window);
HWND GetActiveWindow(void);

BOOL SetWindowText(HWND window, const char *text);
int GetWindowText(HWND window, char *buffer, int size);
BOOL SetDlgItemText(HWND dialog, int id, const char *text);
UINT GetDlgItemText(HWND dialog, int id, char *buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
/* The item's text as a number; *translated says whether it was one (digits
 * only, with a sign when isSigned, within range). */
UINT GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL isSigned);

BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus(void);
HWND SetCapture(HWND window);
BOOL ReleaseCapture(void);

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

/* Geometry in pixels; client rectangles start at 0, 0. Dialog templates are
 * in dialog units, a quarter of the base width and an eighth of the base height. */
BOOL GetClientRect(HWND window, RECT *rect);
BOOL GetWindowRect(HWND window, RECT *rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
LONG GetDialogBaseUnits(void);
BOOL MapDialogRect(HWND dialog, RECT *rect);

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outputPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, const char *faceName);
BOOL DeleteObject(HGDIOBJ object);

/* A bitmap resource of the module: a device-independent bitmap, its 40-byte
 * header (little-endian) followed by 24-bit rows, blue, green, red, each row
 * padded to 4 bytes, the bottom row first. Null when there is none or its
 * bytes are not such a bitmap. */
HBITMAP LoadBitmap(HINSTANCE module, int id);
/* The bitmap's size in pixels; FALSE for a bitmap that is not alive. */
BOOL GetBitmapSize(HBITMAP bitmap, LONG *width, LONG *height);

/* The screen the dialogs are placed on. */
enum { SM_CXSCREEN = 0, SM_CYSCREEN = 1 };
int GetSystemMetrics(int index);

/* Timers post WM_TIMER with the timer id to the window; setting an id again restarts it. */
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, void *unused);
BOOL KillTimer(HWND window, UINT_PTR id);

int MessageBox(HWND owner, const char *text, const char *caption, UINT type);

/* Painting: InvalidateRect makes the dialog procedure receive WM_PAINT once the
 * current message is handled; between BeginPaint and EndPaint pixels are drawn. */
typedef struct PAINTSTRUCT {
    HDC hdc;
    RECT rcPaint;
} PAINTSTRUCT;

BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase);
HDC BeginPaint(HWND window, PAINTSTRUCT *paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT *paint);
/* Draws width x height pixels at x, y of the window: rows `stride` bytes apart,
 * each pixel one byte of grey (bytesPerPixel 1) or red, green, blue (3). */
BOOL DrawPixels(HDC context, int x, int y, int width, int height, const uint8_t *pixels, int stride,
                int bytesPerPixel);

#ifdef __cplusplus
}
#endif

#endif
