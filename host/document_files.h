// Documents read from and written to the host's own image formats (PNG, PNM,
// PGX) through the image-file library.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "document.h"
#include "imagefiles/image_files.h"

namespace plughost {

using Warn = std::function<void(const std::string&)>;
// Asked before every row: true stops the reading or writing (Ctrl-C).
using CancelCheck = std::function<bool()>;

// Reading or writing stopped by the user; nothing was written.
class ConversionCancelled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool isHostFormat(const std::string& extension);

// Every row of `reader` (the file `name`) into a document: grey or RGB by the channel count,
// 8-bit planes for maxima up to 255, else 16-bit; signed samples move up by
// half their range. Throws imagefiles::ImageFileError for what a document
// cannot hold (more than 16 bits) or what the reader refuses.
Document readDocument(imagefiles::ImageReader& reader, const std::string& name, const CancelCheck& cancelled = {});

// By extension. A PGX path name_0.pgx brings name_1.pgx, name_2.pgx, ...
// along while they exist.
Document readImageFile(const std::string& path, const CancelCheck& cancelled = {});
// Writes nothing unless every file is written whole. A PGX path out.pgx gives
// out_0.pgx, out_1.pgx, ... at the document's depth; PNM keeps the document's
// maximum as maxval; PNG is 8 or 16 bits with an sBIT chunk for other depths.
// Planes a format cannot hold are dropped with a warning.
void writeImageFile(const Document& document, const std::string& path, const Warn& warn,
                    const CancelCheck& cancelled = {});

}  // namespace plughost
