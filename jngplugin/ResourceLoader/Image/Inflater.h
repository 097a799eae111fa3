// The decompressor for raw deflate data (RFC 1951). It never reads outside the
// source nor writes outside the destination, whatever the source holds; any
// stream it cannot decode completely yields false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ovk/Utils/UArray.h"
#include "ovk/Utils/UManagedObject.h"

namespace ovk {

class Inflater : public UManagedObject {
public:
    Inflater();

    // Decodes blocks from `source` into `destination` until the block marked
    // final has ended. False on a malformed or truncated stream, or when the
    // output would not fit in `capacity` bytes; the destination then holds
    // what was decoded so far. Bytes past the decoded output may be changed.
    bool Inflate(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                 size_t capacity);

    // What the last Inflate produced and how many source bytes its blocks took
    // (the data after them, such as a zlib trailer, is not read).
    size_t BytesWritten() const noexcept { return bytesWritten_; }
    size_t BytesRead() const noexcept { return bytesRead_; }

private:
    struct BitReader;
    struct Output;

    bool ReadDynamicCodes(BitReader& reader);
    bool PrepareFixedCodes();
    bool DecodeBlock(BitReader& reader, Output& output, const uint32_t* literalTable,
                     const uint32_t* distanceTable) const;
    static bool CopyStoredBlock(BitReader& reader, Output& output);

    // The tables of the block being decoded, and the fixed code's tables,
    // built on the first block that uses them.
    UArray<uint32_t> tables_;
    bool fixedTablesReady_ = false;
    size_t bytesWritten_ = 0;
    size_t bytesRead_ = 0;
};

}  // namespace ovk
