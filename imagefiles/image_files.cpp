/*
 * Maps file extensions to formats through one table, which also feeds the message listing known
 * extensions, and opens the matching reader on a file source. Letter case never matters. PGX
 * component names are built from the path with its extension removed.
 */
#include "imagefiles/image_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace imagefiles {
namespace {

struct KnownExtension {
    const char* name;
    FileFormat format;
};

// The one list both formatOfExtension and knownExtensionsText walk, so a new row is known to both.
constexpr KnownExtension kKnownExtensions[] = {
    {"png", FileFormat::Png}, {"pnm", FileFormat::Pnm}, {"pgm", FileFormat::Pnm},
    {"ppm", FileFormat::Pnm}, {"pgx", FileFormat::Pgx},
};

}  // namespace

std::optional<FileFormat> formatOfExtension(const std::string& extension) {
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const KnownExtension& known : kKnownExtensions) {
        if (lower == known.name) return known.format;
    }
    return std::nullopt;
}

std::string extensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // std::filesystem gives the extension with its dot, as ".PGM"; dropping the dot and
    // lower-casing yields "pgm".
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string knownExtensionsText() {
    std::string text;
    for (const KnownExtension& known : kKnownExtensions) text += (text.empty() ? "." : " .") + std::string(known.name);
    return text;
}

std::string pgxComponentPath(const std::string& path, std::size_t component) {
    // Cutting the extension's length off the end keeps directories: dir/out.pgx with component 2
    // gives dir/out_2.pgx; a path with no extension becomes the whole stem.
    std::string stem = path.substr(0, path.size() - std::filesystem::path(path).extension().string().size());
    return stem + "_" + std::to_string(component) + ".pgx";
}

std::unique_ptr<ImageReader> openImageReader(const std::string& path) {
    std::optional<FileFormat> format = formatOfExtension(extensionOf(path));
    if (!format) throw ImageFileError(path + ": the name has no known image extension (" + knownExtensionsText() + ")");
    switch (*format) {
        case FileFormat::Png: return openPngReader(ByteSource::fromFile(path));
        case FileFormat::Pnm: return openPnmReader(ByteSource::fromFile(path));
        case FileFormat::Pgx: return openPgxReader(ByteSource::fromFile(path));
    }
    // Reached only by a FileFormat value none of the cases name.
    return nullptr;
}

}  // namespace imagefiles
