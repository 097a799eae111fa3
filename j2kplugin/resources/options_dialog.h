// The options dialog, 141, in the neutral (Russian) and German sets. The
// template is the dialog with its preview area; it opens at the compact
// height, without it.
#pragma once

#include "../plugin_module.h"
#include "platform/dialog_template.h"
#include "platform/windows.h"

namespace corvane_resources {

namespace dlg = platform::dialog_template;

// Every control carries these two styles; the other masks add to them and never remove them.
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
// WS_GROUP is added per control: on the lossless button it opens a two-button group, and on the
// rate button a three-button group, so each set of auto radio buttons checks independently.
constexpr uint32_t kRadio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr uint32_t kEdit = kChild | WS_TABSTOP | WS_BORDER;
// The spinners are plain vertical scroll bars with no tab stop, so keyboard focus moves between
// the edits and skips them.
constexpr uint32_t kSpin = kChild | SBS_VERT;
constexpr uint32_t kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// Each text is taken as a reference to a character array, so its length is known at compile time
// and the whole template can be built constexpr. The deduced sizes include the terminating NUL.
template <std::size_t Title, std::size_t Compression, std::size_t Lossless, std::size_t Lossy, std::size_t Rate,
          std::size_t Size, std::size_t Bytes, std::size_t Quality, std::size_t Codestream, std::size_t Preview,
          std::size_t Default, std::size_t Cancel>
constexpr auto optionsDialog(const char (&title)[Title], const char (&compression)[Compression],
                             const char (&lossless)[Lossless], const char (&lossy)[Lossy], const char (&rate)[Rate],
                             const char (&size)[Size], const char (&bytes)[Bytes], const char (&quality)[Quality],
                             const char (&codestream)[Codestream], const char (&preview)[Preview],
                             const char (&defaults)[Default], const char (&cancel)[Cancel]) {
    // The box is 307 units high so that it takes in the preview static at y 174 to 294. WS_GROUP
    // on the rate edit ends the second radio group, and the checkbox and OK button open groups of
    // their own. The "#148" text names the logo bitmap by its numeric id, which is how an
    // SS_BITMAP static names its image.
    return dlg::dialog(
        WS_POPUP | WS_CAPTION | DS_MODALFRAME, dlg::Box{0, 0, 273, 307}, title,
        dlg::control(WC_BUTTON, compression, -1, kChild | BS_GROUPBOX, dlg::Box{7, 4, 200, 104}),
        dlg::control(WC_BUTTON, lossless, kRadioLossless, kRadio | WS_GROUP, dlg::Box{14, 16, 180, 10}),
        dlg::control(WC_BUTTON, lossy, kRadioLossy, kRadio, dlg::Box{14, 29, 180, 10}),
        dlg::control(WC_BUTTON, rate, kRadioRate, kRadio | WS_GROUP, dlg::Box{26, 44, 100, 10}),
        dlg::control(WC_BUTTON, size, kRadioSize, kRadio, dlg::Box{26, 61, 100, 10}),
        dlg::control(WC_BUTTON, quality, kRadioQuality, kRadio, dlg::Box{26, 78, 100, 10}),
        dlg::control(WC_EDIT, "", kEditRate, kEdit | WS_GROUP, dlg::Box{130, 43, 30, 12}),
        dlg::control(WC_SCROLLBAR, "", kSpinRate, kSpin, dlg::Box{160, 43, 9, 12}),
        dlg::control(WC_EDIT, "", kEditSize, kEdit, dlg::Box{130, 60, 50, 12}),
        dlg::control(WC_SCROLLBAR, "", kSpinSize, kSpin, dlg::Box{180, 60, 9, 12}),
        dlg::control(WC_STATIC, bytes, -1, kChild | SS_LEFT, dlg::Box{191, 62, 14, 10}),
        dlg::control(WC_EDIT, "", kEditQuality, kEdit, dlg::Box{130, 77, 30, 12}),
        dlg::control(WC_SCROLLBAR, "", kSpinQuality, kSpin, dlg::Box{160, 77, 9, 12}),
        dlg::control(WC_BUTTON, codestream, kCheckCodestreamOnly, kChild | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX,
                     dlg::Box{14, 94, 190, 10}),
        dlg::control(WC_STATIC, "#148", kLogo, kChild | SS_BITMAP, dlg::Box{219, 12, 32, 32}),
        dlg::control(WC_BUTTON, "OK", IDOK, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                     dlg::Box{213, 56, 53, 14}),
        dlg::control(WC_BUTTON, cancel, IDCANCEL, kPush, dlg::Box{213, 74, 53, 14}),
        dlg::control(WC_BUTTON, defaults, kButtonDefault, kPush, dlg::Box{213, 92, 53, 14}),
        dlg::control(WC_BUTTON, preview, kButtonPreview, kPush, dlg::Box{7, 116, 70, 14}),
        dlg::control(WC_STATIC, "", kPreviewArea, kChild | SS_GRAYRECT, dlg::Box{18, 174, 236, 120}));
}

// The twelve texts must follow the parameter order exactly. Two texts swapped would still compile
// and would put the wrong labels on the controls.
constexpr auto kOptionsDialogRussian = optionsDialog(
    "Параметры JPEG 2000", "Сжатие", "Без потерь", "С потерями", "Степень сжатия 1:", "Размер файла", "байт",
    "Качество (1..100)", "Записать только кодовый поток JPEG 2000, без метаданных", "Просмотр >>", "По умолчанию",
    "Отмена");

// The same layout with German texts; the resource table registers it under the same dialog id,
// with the German language.
constexpr auto kOptionsDialogGerman = optionsDialog(
    "JPEG 2000-Optionen", "Kompression", "Verlustfrei", "Verlustbehaftet", "Kompressionsrate 1:", "Dateigröße",
    "Bytes", "Qualität (1..100)", "Nur den JPEG 2000-Codestream schreiben, keine Metadaten", "Vorschau >>",
    "Standard", "Abbrechen");

}  // namespace corvane_resources
