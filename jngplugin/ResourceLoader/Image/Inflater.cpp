/*
 * Decodes a raw deflate stream into a caller's buffer of fixed capacity. Inflate reads each block
 * header and either copies stored bytes or builds decode tables and runs DecodeBlock's literal and
 * match loop. The fixed tables are built once and cached, while the dynamic ones are rebuilt from
 * each block's header; all five live in tables_ at fixed offsets. Reading past the source is
 * counted, and a block that consumed such padding fails.
 */
#include "ResourceLoader/Image/Inflater.h"

#include <cstring>

#include "ResourceLoader/Image/ByteOrder.h"
#include "ResourceLoader/Image/DeflateFormat.h"
#include "ResourceLoader/Image/HuffmanDecodeTable.h"

namespace ovk {

using namespace deflate;

namespace {

// Offsets, in entries, into tables_; the fixed tables lie apart from the dynamic ones, so
// rebuilding the latter never spoils the cache.
constexpr int32_t kDynamicLiteralTable = 0;
constexpr int32_t kDynamicDistanceTable = kDynamicLiteralTable + kLiteralLengthTableSize;
constexpr int32_t kCodeLengthTable = kDynamicDistanceTable + kDistanceTableSize;
constexpr int32_t kFixedLiteralTable = kCodeLengthTable + kCodeLengthTableSize;
constexpr int32_t kFixedDistanceTable = kFixedLiteralTable + kLiteralLengthTableSize;
constexpr int32_t kAllTables = kFixedDistanceTable + kDistanceTableSize;

// A fast match copy moves eight bytes at a time and may write up to this many
// bytes past the match.
constexpr size_t kCopyOverrun = 8;

}  // namespace

// Bits arrive least significant first. Past the end of the source the reader
// supplies zero bytes and counts them; a stream that consumes any of them is
// truncated. `bits` may hold further source bits above `count`, always the
// true ones, so refilling ORs them in again unchanged.
struct Inflater::BitReader {
    const uint8_t* next;
    const uint8_t* end;
    uint64_t bits = 0;
    uint32_t count = 0;
    uint32_t padding = 0;

    // Fast path: load eight bytes above the held bits and advance by the whole bytes that fitted.
    // From count 10, 6 bytes are taken and count becomes 10 | 56 = 58, the same residue mod 8; the
    // bits above 58 hold part of the next byte.
    void Refill() {
        if (end - next >= 8) {
            bits |= LoadLittleEndian64(next) << count;
            next += (63 - count) >> 3;
            count |= 56;
            return;
        }
        // Near the end, add one byte at a time until more than 56 bits are held, padding with
        // zeros.
        while (count <= 56) {
            if (next < end) {
                bits |= uint64_t{*next++} << count;
            } else {
                ++padding;
            }
            count += 8;
        }
    }
    // Whether bits past the end of the source have been consumed.
    bool Overrun() const { return padding * 8 > count; }
    uint32_t Peek(uint32_t n) const { return static_cast<uint32_t>(bits & ((uint64_t{1} << n) - 1)); }
    void Drop(uint32_t n) {
        bits >>= n;
        count -= n;
    }
    uint32_t Take(uint32_t n) {
        const uint32_t value = Peek(n);
        Drop(n);
        return value;
    }
    // Source bytes read into `bits` but not consumed.
    size_t UnconsumedBytes() const { return (count >> 3) - padding; }
};

struct Inflater::Output {
    uint8_t* const begin;
    uint8_t* next;
    uint8_t* const end;
};

Inflater::Inflater() { tables_.Add(kAllTables); }

bool Inflater::Inflate(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                       size_t capacity) {
    BitReader reader{source, source + sourceLength};
    Output output{destination, destination, destination + capacity};
    bytesWritten_ = 0;
    bytesRead_ = 0;
    bool isFinal = false;
    bool decoded = true;
    while (decoded && !isFinal) {
        reader.Refill();
        isFinal = reader.Take(1) != 0;
        switch (reader.Take(2)) {
        case kStoredBlock:
            decoded = CopyStoredBlock(reader, output);
            break;
        case kFixedBlock:
            decoded = PrepareFixedCodes() &&
                      DecodeBlock(reader, output, tables_.Data() + kFixedLiteralTable,
                                  tables_.Data() + kFixedDistanceTable);
            break;
        case kDynamicBlock:
            decoded = ReadDynamicCodes(reader) &&
                      DecodeBlock(reader, output, tables_.Data() + kDynamicLiteralTable,
                                  tables_.Data() + kDynamicDistanceTable);
            break;
        default:
            decoded = false;
            break;
        }
        // A block that decoded but needed bits past the source is treated as truncated.
        decoded = decoded && !reader.Overrun();
    }
    // Set before the failure check, so a caller can see how much output a failed stream produced.
    bytesWritten_ = static_cast<size_t>(output.next - output.begin);
    if (!decoded) {
        return false;
    }
    // Bytes taken from the source minus those loaded ahead: next 100 bytes on, with 20 bits held
    // and no padding, leaves 2 unconsumed bytes, so 98 are read.
    bytesRead_ = static_cast<size_t>(reader.next - source) - reader.UnconsumedBytes();
    return true;
}

bool Inflater::CopyStoredBlock(BitReader& reader, Output& output) {
    // count keeps its residue mod 8 through every refill, so count & 7 is what is left of the
    // current byte; dropping it aligns to a byte boundary.
    reader.Drop(reader.count & 7);
    if (reader.Overrun()) {
        return false;
    }
    // Go back to reading whole bytes from the source.
    reader.next -= reader.UnconsumedBytes();
    reader.bits = 0;
    reader.count = 0;
    reader.padding = 0;
    // LEN and its complement take four bytes.
    if (reader.end - reader.next < 4) {
        return false;
    }
    // The complement of the length that follows it is not checked: streams
    // whose writers got it wrong still decode.
    const size_t length = size_t{reader.next[0]} | size_t{reader.next[1]} << 8;
    reader.next += 4;
    // A stored block that does not fit in the rest of the source or the output fails whole, with
    // nothing copied.
    if (static_cast<size_t>(reader.end - reader.next) < length ||
        static_cast<size_t>(output.end - output.next) < length) {
        return false;
    }
    if (length != 0) {
        std::memcpy(output.next, reader.next, length);
        output.next += length;
        reader.next += length;
    }
    return true;
}

bool Inflater::PrepareFixedCodes() {
    if (!fixedTablesReady_) {
        uint8_t lengths[kLiteralLengthSymbols];
        // The fixed lengths: 8 for symbols 0-143, 9 for 144-255, 7 for 256-279, 8 for 280-287, and
        // 5 for all 32 distance symbols.
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 256 - 144);
        std::memset(lengths + 256, 7, 280 - 256);
        std::memset(lengths + 280, 8, kLiteralLengthSymbols - 280);
        uint8_t distanceLengths[kDistanceSymbols];
        std::memset(distanceLengths, 5, sizeof distanceLengths);
        fixedTablesReady_ =
            BuildDecodeTable(lengths, kLiteralLengthSymbols, LiteralLengthEntries(),
                             kLiteralLengthPrimaryBits, CodeCompleteness::kMustBeComplete,
                             tables_.Data() + kFixedLiteralTable) &&
            BuildDecodeTable(distanceLengths, kDistanceSymbols, DistanceEntries(),
                             kDistancePrimaryBits, CodeCompleteness::kMustBeComplete,
                             tables_.Data() + kFixedDistanceTable);
    }
    return fixedTablesReady_;
}

bool Inflater::ReadDynamicCodes(BitReader& reader) {
    reader.Refill();
    // HLIT + 257, HDIST + 1 and HCLEN + 4: 14 bits, well within one refill.
    const int literalCount = static_cast<int>(reader.Take(5)) + kFirstLengthSymbol;
    const int distanceCount = static_cast<int>(reader.Take(5)) + 1;
    const int codeLengthCount = static_cast<int>(reader.Take(4)) + 4;

    uint8_t codeLengthLengths[kCodeLengthSymbols] = {};
    for (int i = 0; i < codeLengthCount; ++i) {
        // Refilled per read, because 14 header bits plus 19 lengths of 3 bits exceed the 56 bits
        // one refill promises.
        reader.Refill();
        codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(reader.Take(3));
    }
    uint32_t* const codeLengthTable = tables_.Data() + kCodeLengthTable;
    // The code must be complete here, so with lengths of at most 7 bits every primary slot holds a
    // real symbol and no subtable is needed.
    if (!BuildDecodeTable(codeLengthLengths, kCodeLengthSymbols, CodeLengthEntries(),
                          kCodeLengthPrimaryBits, CodeCompleteness::kMustBeComplete,
                          codeLengthTable)) {
        return false;
    }

    uint8_t lengths[kLiteralLengthSymbols + kDistanceSymbols];
    const int total = literalCount + distanceCount;
    int filled = 0;
    while (filled < total) {
        reader.Refill();
        if (reader.Overrun()) {
            return false;
        }
        const uint32_t entry = codeLengthTable[reader.Peek(kCodeLengthPrimaryBits)];
        reader.Drop(EntryBits(entry));
        const uint32_t symbol = EntryValue(entry);
        if (symbol < 16) {
            lengths[filled++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat;
        if (symbol == 16) {
            if (filled == 0) {
                return false;
            }
            value = lengths[filled - 1];
            repeat = 3 + static_cast<int>(reader.Take(2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(reader.Take(3));
        } else {
            repeat = 11 + static_cast<int>(reader.Take(7));
        }
        // Repeats may cross from literal/length into distance lengths but not past the total: with
        // 5 left, an 18 (at least 11) fails.
        if (repeat > total - filled) {
            return false;
        }
        std::memset(lengths + filled, value, static_cast<size_t>(repeat));
        filled += repeat;
    }
    // Without an end-of-block code the block could never end.
    if (lengths[kEndOfBlock] == 0) {
        return false;
    }
    // These two codes may be incomplete; their unreached slots hold invalid entries, which
    // DecodeBlock stops on.
    return BuildDecodeTable(lengths, literalCount, LiteralLengthEntries(),
                            kLiteralLengthPrimaryBits, CodeCompleteness::kMayBeIncomplete,
                            tables_.Data() + kDynamicLiteralTable) &&
           BuildDecodeTable(lengths + literalCount, distanceCount, DistanceEntries(),
                            kDistancePrimaryBits, CodeCompleteness::kMayBeIncomplete,
                            tables_.Data() + kDynamicDistanceTable);
}

bool Inflater::DecodeBlock(BitReader& reader, Output& output, const uint32_t* literalTable,
                           const uint32_t* distanceTable) const {
    // The hot state lives in locals so that it can stay in registers.
    BitReader in = reader;
    uint8_t* out = output.next;
    uint8_t* const outBegin = output.begin;
    uint8_t* const outEnd = output.end;
    bool ended = false;
    for (;;) {
        // One refill gives at least 56 bits: enough for the longest match
        // (15 + 5 length bits, 15 + 13 distance bits).
        in.Refill();
        if (in.Overrun()) {
            break;
        }
        // A subtable link consumes the primary bits; the next EntryExtraBits bits index the
        // subtable.
        uint32_t entry = literalTable[in.Peek(kLiteralLengthPrimaryBits)];
        if ((entry & kEntrySubtable) != 0) {
            in.Drop(kLiteralLengthPrimaryBits);
            entry = literalTable[EntryValue(entry) + in.Peek(EntryExtraBits(entry))];
        }
        in.Drop(EntryBits(entry));
        if ((entry & kEntryLiteral) != 0) {
            if (out == outEnd) {
                break;
            }
            *out++ = static_cast<uint8_t>(EntryValue(entry));
            continue;
        }
        if ((entry & (kEntryEndOfBlock | kEntryInvalid)) != 0) {
            // Only end-of-block counts as success; an invalid code stops decoding.
            ended = (entry & kEntryEndOfBlock) != 0;
            break;
        }
        const size_t length = EntryValue(entry) + in.Take(EntryExtraBits(entry));

        entry = distanceTable[in.Peek(kDistancePrimaryBits)];
        if ((entry & kEntrySubtable) != 0) {
            in.Drop(kDistancePrimaryBits);
            entry = distanceTable[EntryValue(entry) + in.Peek(EntryExtraBits(entry))];
        }
        in.Drop(EntryBits(entry));
        if ((entry & kEntryInvalid) != 0) {
            break;
        }
        const size_t distance = EntryValue(entry) + in.Take(EntryExtraBits(entry));
        // A distance may not reach before the start of the destination, and a match must fit in
        // the space left.
        if (distance > static_cast<size_t>(out - outBegin) ||
            length > static_cast<size_t>(outEnd - out)) {
            break;
        }
        const uint8_t* from = out - distance;
        uint8_t* const matchEnd = out + length;
        // With distance at least 8, each eight-byte chunk is read from bytes already written, so
        // overlapping matches still repeat correctly. The last chunk can spill up to 7 bytes past
        // the match, hence the spare room demanded: length 10 writes 16 bytes, 6 of them spare.
        if (distance >= kCopyOverrun && static_cast<size_t>(outEnd - matchEnd) >= kCopyOverrun) {
            do {
                std::memcpy(out, from, 8);
                out += 8;
                from += 8;
            } while (out < matchEnd);
            out = matchEnd;
        } else if (distance == 1) {
            std::memset(out, *from, length);
            out = matchEnd;
        } else {
            // Short distances copy byte by byte so a byte read may be one just written: distance 2
            // repeats a pair.
            while (out < matchEnd) {
                *out++ = *from++;
            }
        }
    }
    reader = in;
    output.next = out;
    return ended;
}

}  // namespace ovk
