// The plug-in's messages: the neutral set in Russian and the German set.
#pragma once

namespace corvane_resources {

// This message is shown when a file uses coding features the reader does not handle. Every message
// here has a German pair except the two host messages.
constexpr char kUnsupportedRussian[] =
    "Этот файл JPEG2000 использует возможности, которые модуль Quenda-JP2 пока не поддерживает. "
    "Обновления модуля можно найти на сайте Orvelle: www.orvelle.example.";
constexpr char kUnsupportedGerman[] =
    "Diese JPEG2000-Datei benutzt Features, die das Quenda-JP2-Plug-In noch nicht unterstützt. "
    "Aktualisierungen des Plug-Ins finden Sie auf der Website von Orvelle: www.orvelle.example.";
// The compression and decompression failure texts give no detail. Any specific cause has to be
// reported some other way.
constexpr char kCompressionFailedRussian[] = "Во время сжатия Quenda-JP2 произошла ошибка.";
constexpr char kCompressionFailedGerman[] = "Während der Quenda-JP2-Kompression trat ein Fehler auf.";
constexpr char kDecompressionFailedRussian[] = "Во время распаковки Quenda-JP2 произошла ошибка.";
constexpr char kDecompressionFailedGerman[] = "Während der Quenda-JP2-Dekompression trat ein Fehler auf.";
// This message reports that the file ends early and that the part of the image that arrived was
// read and kept.
constexpr char kImageIncompleteRussian[] =
    "Файл JPEG2000 обрывается раньше конца: прочитана только дошедшая часть изображения.";
constexpr char kImageIncompleteGerman[] =
    "Die JPEG2000-Datei endet vorzeitig: Nur der vorhandene Teil des Bildes wurde gelesen.";
// The "^1" is left in the text as written; nothing in this file fills it in.
constexpr char kHostTooOld[] = "Для этого плагина нужен Adobe Photoshop® ^1 или новее.";
constexpr char kHostIncompatible[] = "Этот плагин несовместим с данной версией основной программы.";

}  // namespace corvane_resources
