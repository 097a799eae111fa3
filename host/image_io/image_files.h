// The host's own image formats: PNG, PNM (P5/P6) and PGX (one file per plane).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "document.h"

namespace plughost {

// Bytes that are not a valid image of the format, or one the host cannot hold.
class ImageFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Warn = std::function<void(const std::string&)>;

bool isHostFormat(const std::string& extension);

// Readers of whole files in memory; they check every size against the bytes
// present before allocating.
Document readPng(const std::vector<uint8_t>& bytes);
Document readPnm(const std::vector<uint8_t>& bytes);
// One PGX file: a greyscale document of one plane.
Document readPgx(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> writePng(const Document& document, const Warn& warn);
std::vector<uint8_t> writePnm(const Document& document, const Warn& warn);
std::vector<uint8_t> writePgxPlane(const Document& document, std::size_t plane);

// By extension: png, pnm/pgm/ppm, pgx. A PGX path name_0.pgx brings
// name_1.pgx, name_2.pgx, ... along while they exist.
Document readImageFile(const std::string& path);
// Writes nothing unless every file can be written whole: each goes to a
// temporary name first and is renamed at the end. A PGX path out.pgx gives
// out_0.pgx, out_1.pgx, ...
void writeImageFile(const Document& document, const std::string& path, const Warn& warn);

}  // namespace plughost
