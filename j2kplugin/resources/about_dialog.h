// The about box, dialog 156: product, maker and the version field 1110.
#pragma once

#include "platform/dialog_template.h"
#include "platform/windows.h"

namespace corvane_resources {

namespace dlg = platform::dialog_template;

// The about box template, 220 by 120 dialog units: two centred text blocks, an empty centred
// static with id 1110 and a default OK button. The 1110 control holds no text in the template, so
// whatever appears there has to be set after the dialog is created.
constexpr auto kAboutDialog = dlg::dialog(
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, dlg::Box{0, 0, 220, 120}, "О модуле Quenda.jp2",
    dlg::control(WC_STATIC, "Quenda.jp2\nМодуль формата JPEG 2000 для Adobe Photoshop", -1,
                 WS_CHILD | WS_VISIBLE | SS_CENTER, dlg::Box{10, 8, 200, 24}),
    dlg::control(WC_STATIC, "Orvelle\nЧтение и запись файлов JPEG 2000 (JP2 и кодовые потоки)\nwww.orvelle.example", -1,
                 WS_CHILD | WS_VISIBLE | SS_CENTER, dlg::Box{10, 38, 200, 32}),
    dlg::control(WC_STATIC, "", 1110, WS_CHILD | WS_VISIBLE | SS_CENTER, dlg::Box{10, 74, 200, 12}),
    dlg::control(WC_BUTTON, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                 dlg::Box{85, 96, 50, 14}));

}  // namespace corvane_resources
