// The compressor: raw deflate data (no zlib header or trailer), one block with
// dynamic Huffman codes per segment of at most 1 MiB of input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ResourceLoader/Image/MatchFinder.h"
#include "ovk/Utils/UArray.h"
#include "ovk/Utils/UManagedObject.h"

namespace ovk {

class Deflater : public UManagedObject {
public:
    static constexpr int32_t kSegmentSize = 1 << 20;

    Deflater();

    // Appends the deflate data of `source` to `destination` and returns the
    // number of bytes appended. Throws ErrorDescription when memory runs out.
    size_t Deflate(const uint8_t* source, size_t length, UArray<uint8_t>& destination);

private:
    deflate::MatchFinder matchFinder_;
    UArray<uint32_t> tokens_;
};

}  // namespace ovk
