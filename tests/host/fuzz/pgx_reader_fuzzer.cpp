// The host's own PGX reading on arbitrary bytes: a document or an
// ImageFileError, never anything else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto reader = imagefiles::openPgxReader(imagefiles::ByteSource::fromMemory(data, size, "input"));
        plughost::Document document = plughost::readDocument(*reader, "input");
        // Every stored sample lies within the document's maximum.
        for (std::size_t plane = 0; plane < document.planeCount(); ++plane) {
            for (uint32_t y = 0; y < document.height(); ++y) {
                for (uint32_t x = 0; x < document.width(); ++x) {
                    if (document.sample(plane, x, y) > document.maximum()) __builtin_trap();
                }
            }
        }
    } catch (const imagefiles::ImageFileError&) {
    }
    return 0;
}
