// A small module of resources for the dialog and string tests.
#pragma once

#include "hostapi/resource_table.h"
#include "platform/dialog_template.h"
#include "platform/windows.h"

namespace testmodule {

namespace dlg = platform::dialog_template;

// These ids are shared by the dialog template, the resource table and the tests that look them up.
enum {
    kDialogOptions = 300,
    kRadioLossless = 102,
    kRadioLossy = 103,
    kCheckCodestream = 1109,
    kEditRate = 1098,
    kSpinRate = 1106,
    kTrackbar = 672,
    kPreviewArea = 1057,
    kStringGreeting = 7,
    kStringUmlauts = 8
};

// Built at compile time; WS_GROUP on Lossless starts a group and on Codestream starts the next, so
// the two radio buttons form one group. The trackbar starts disabled.
inline constexpr auto kOptionsDialog = dlg::dialog(
    WS_POPUP | WS_CAPTION, dlg::Box{10, 20, 200, 100}, "Options",
    dlg::control(WC_BUTTON, "Lossless", kRadioLossless, WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON,
                 dlg::Box{5, 5, 60, 10}),
    dlg::control(WC_BUTTON, "Lossy", kRadioLossy, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, dlg::Box{5, 20, 60, 10}),
    dlg::control(WC_BUTTON, "Codestream", kCheckCodestream, WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTOCHECKBOX,
                 dlg::Box{5, 35, 60, 10}),
    dlg::control(WC_EDIT, "10", kEditRate, WS_CHILD | WS_VISIBLE | WS_BORDER, dlg::Box{80, 5, 30, 12}),
    dlg::control(WC_SCROLLBAR, "", kSpinRate, WS_CHILD | WS_VISIBLE | SBS_VERT, dlg::Box{112, 5, 8, 12}),
    dlg::control(TRACKBAR_CLASS, "", kTrackbar, WS_CHILD | WS_VISIBLE | WS_DISABLED, dlg::Box{80, 25, 100, 12}),
    dlg::control(WC_STATIC, "", kPreviewArea, WS_CHILD | WS_VISIBLE, dlg::Box{80, 40, 100, 40}),
    dlg::control(WC_BUTTON, "OK", IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, dlg::Box{100, 85, 40, 12}),
    dlg::control(WC_BUTTON, "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, dlg::Box{150, 85, 40, 12}));

// Multibyte UTF-8 texts, so the string tests exercise byte lengths and cutting between characters.
inline constexpr char kGreetingNeutral[] = "Привет";
inline constexpr char kGreetingGerman[] = "Grüß Gott";
inline constexpr char kUmlauts[] = "äöü";

// Lengths are sizeof minus one, so no terminator is stored. The greeting exists in German and
// neutral, the umlauts only in English US, which gives the any-language fallback its case.
inline const PluginResource kResources[] = {
    {kResourceTypeDialog, kDialogOptions, kLanguageNeutral, static_cast<uint32_t>(kOptionsDialog.size),
     kOptionsDialog.data},
    {kResourceTypeString, kStringGreeting, kLanguageGerman, sizeof kGreetingGerman - 1, kGreetingGerman},
    {kResourceTypeString, kStringGreeting, kLanguageNeutral, sizeof kGreetingNeutral - 1, kGreetingNeutral},
    {kResourceTypeString, kStringUmlauts, kLanguageEnglishUS, sizeof kUmlauts - 1, kUmlauts},
};

// The entry count comes from the array itself, so a new row needs no other change.
inline const PluginResourceDirectory kModule = {kPluginResourceTableVersion,
                                                 sizeof kResources / sizeof kResources[0], kResources};

}  // namespace testmodule
