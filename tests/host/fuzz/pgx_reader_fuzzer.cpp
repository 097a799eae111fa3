// The host's own PGX reader on arbitrary bytes: a document or an
// ImageFormatError, never anything else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image_io/image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    try {
        plughost::Document document = plughost::readPgx(bytes);
        // Writing the document out touches every sample the reader stored.
        plughost::writePgxPlane(document, 0);
    } catch (const plughost::ImageFormatError&) {
    }
    return 0;
}
