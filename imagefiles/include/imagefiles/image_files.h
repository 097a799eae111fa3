// The image file formats by name: which extensions they go by, and readers
// and writers chosen by a file's extension.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imagefiles/image_reader.h"
#include "imagefiles/image_writer.h"

namespace imagefiles {

enum class FileFormat { Png, Pnm, Pgx };

// png; pnm, pgm, ppm; pgx (any letter case); nothing for other extensions.
std::optional<FileFormat> formatOfExtension(const std::string& extension);
// The extension of `path` without its dot, in lower case; empty without one.
std::string extensionOf(const std::string& path);
// Every extension formatOfExtension knows, as ".png .pnm ...".
std::string knownExtensionsText();

// out.pgx: out_0.pgx, out_1.pgx, ...
std::string pgxComponentPath(const std::string& path, std::size_t component);

// The reader of the file's format, by its extension.
std::unique_ptr<ImageReader> openImageReader(const std::string& path);

}  // namespace imagefiles
