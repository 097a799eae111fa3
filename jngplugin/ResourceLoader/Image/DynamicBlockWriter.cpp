/*
 * Codes one segment's tokens as a deflate block with dynamic Huffman codes. It counts how often
 * each literal/length and distance symbol occurs, builds length-limited code lengths for both
 * alphabets, run-length codes those lengths into code-length symbols, and builds a third code for
 * those symbols. The block's exact size in bits is summed before anything is written and passed to
 * BeginBlock; then the header, the code-length code, the runs, the tokens and the end-of-block
 * code follow in that order. Compile-time tables map match lengths and distances to their codes.
 */
#include "ResourceLoader/Image/DynamicBlockWriter.h"

#include <algorithm>

#include "ResourceLoader/Image/DeflateFormat.h"
#include "ResourceLoader/Image/HuffmanCodeLengths.h"
#include "ResourceLoader/Image/MatchFinder.h"

namespace ovk {
namespace deflate {

namespace {

// Symbol index (0-28) of each match length 0-258.
struct LengthCodeTable {
    uint8_t code[kMaxMatch + 1];
};

constexpr LengthCodeTable MakeLengthCodes() {
    LengthCodeTable table{};
    for (int code = 0; code < kLengthCodes; ++code) {
        const int span = code == kLengthCodes - 1 ? 1 : 1 << kLengthExtraBits[code];
        // Each code covers 2^extra lengths from its base; code 8, base 11 with one extra bit,
        // claims 11 and 12.
        for (int length = kLengthBase[code]; length < kLengthBase[code] + span; ++length) {
            table.code[length] = static_cast<uint8_t>(code);
        }
    }
    // 258 has a code of its own; 227 + 31 would otherwise claim it.
    table.code[kMaxMatch] = kLengthCodes - 1;
    return table;
}

// Distance code of distances 1-256 directly, of larger ones by (distance - 1) >> 7.
struct DistanceCodeTable {
    uint8_t small[256];
    // Every distance code above 256 starts just after a multiple of 128 and spans at least 128
    // distances, so one entry per 128 suffices: 300 gives 299 >> 7 = 2, which is code 16
    // (257-384).
    uint8_t large[256];
};

constexpr DistanceCodeTable MakeDistanceCodes() {
    DistanceCodeTable table{};
    for (int code = 0; code < kDistanceCodes; ++code) {
        const int first = kDistanceBase[code];
        const int last = first + (1 << kDistanceExtraBits[code]) - 1;
        for (int distance = first; distance <= last; ++distance) {
            if (distance <= 256) {
                table.small[distance - 1] = static_cast<uint8_t>(code);
            } else {
                table.large[(distance - 1) >> 7] = static_cast<uint8_t>(code);
            }
        }
    }
    return table;
}

constexpr LengthCodeTable kLengthCodeOf = MakeLengthCodes();
constexpr DistanceCodeTable kDistanceCodeOf = MakeDistanceCodes();

inline int DistanceCode(uint32_t distance) {
    return distance <= 256 ? kDistanceCodeOf.small[distance - 1]
                           : kDistanceCodeOf.large[(distance - 1) >> 7];
}

constexpr int kRepeatPrevious = 16;  // 3-6 copies of the previous length, 2 extra bits
constexpr int kRepeatZeroShort = 17;  // 3-10 zeros, 3 extra bits
constexpr int kRepeatZeroLong = 18;  // 11-138 zeros, 7 extra bits
constexpr int kCodeLengthExtraBits[kCodeLengthSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 0, 0, 0, 2, 3, 7};

// The code lengths of both alphabets as code-length symbols, each with the
// value of its extra bits.
struct LengthRuns {
    // Sized for one entry per length, the worst case where no run shortens anything.
    uint8_t symbol[kLiteralLengthSymbols + kDistanceSymbols];
    uint8_t extra[kLiteralLengthSymbols + kDistanceSymbols];
    int count = 0;

    void Add(int code, int extraValue) {
        symbol[count] = static_cast<uint8_t>(code);
        extra[count] = static_cast<uint8_t>(extraValue);
        ++count;
    }
};

// Splits the lengths into runs of equal values. Zero runs go out as 18 (11-138) and 17 (3-10),
// other values once as themselves and then as 16 for 3-6 more copies; leftovers under 3 are sent
// one by one. 140 zeros become 18 with extra 127 and two plain zeros; eight 5s become 5, 16 with
// extra 3, and 5.
void RunLengthCode(const uint8_t* lengths, int total, LengthRuns& runs) {
    int i = 0;
    while (i < total) {
        const int value = lengths[i];
        int run = 1;
        while (i + run < total && lengths[i + run] == value) {
            ++run;
        }
        i += run;
        if (value == 0) {
            while (run >= 11) {
                const int taken = run < 138 ? run : 138;
                runs.Add(kRepeatZeroLong, taken - 11);
                run -= taken;
            }
            if (run >= 3) {
                runs.Add(kRepeatZeroShort, run - 3);
                run = 0;
            }
        } else {
            runs.Add(value, 0);
            --run;
            while (run >= 3) {
                const int taken = run < 6 ? run : 6;
                runs.Add(kRepeatPrevious, taken - 3);
                run -= taken;
            }
        }
        for (; run > 0; --run) {
            runs.Add(value, 0);
        }
    }
}

}  // namespace

void WriteDynamicBlock(const uint32_t* tokens, int32_t tokenCount, bool isFinal,
                       DeflateBitWriter& writer) {
    uint32_t literalFrequency[kLiteralLengthSymbols] = {};
    uint32_t distanceFrequency[kDistanceSymbols] = {};
    for (int32_t i = 0; i < tokenCount; ++i) {
        const uint32_t token = tokens[i];
        // A literal token is the byte itself; a match counts both its length symbol
        // (kFirstLengthSymbol + code) and its distance code.
        if (token < kFirstMatchToken) {
            ++literalFrequency[token];
        } else {
            ++literalFrequency[kFirstLengthSymbol + kLengthCodeOf.code[MatchLength(token)]];
            ++distanceFrequency[DistanceCode(MatchDistance(token))];
        }
    }
    // Sent once per block, so it always gets a code for the final Put.
    literalFrequency[kEndOfBlock] = 1;

    uint8_t literalLengths[kLiteralLengthSymbols];
    uint8_t distanceLengths[kDistanceSymbols];
    BuildLimitedCodeLengths(literalFrequency, kLiteralLengthSymbols, kMaxCodeLength, literalLengths);
    BuildLimitedCodeLengths(distanceFrequency, kDistanceSymbols, kMaxCodeLength, distanceLengths);

    int literalCount = kLiteralLengthSymbols;
    // Trailing unused symbols are left out of the header, but at least 258 literal/length lengths
    // and two distance lengths are sent; with no matches at all, two zero distance lengths go out.
    while (literalCount > 258 && literalLengths[literalCount - 1] == 0) {
        --literalCount;
    }
    int distanceCount = kDistanceSymbols;
    while (distanceCount > 2 && distanceLengths[distanceCount - 1] == 0) {
        --distanceCount;
    }
    // The two sequences of lengths are run-length coded as one.
    uint8_t lengths[kLiteralLengthSymbols + kDistanceSymbols];
    std::copy(literalLengths, literalLengths + literalCount, lengths);
    std::copy(distanceLengths, distanceLengths + distanceCount, lengths + literalCount);
    LengthRuns runs;
    RunLengthCode(lengths, literalCount + distanceCount, runs);

    uint32_t runFrequency[kCodeLengthSymbols] = {};
    for (int i = 0; i < runs.count; ++i) {
        ++runFrequency[runs.symbol[i]];
    }
    // A decoder rejects a code-length code that is not complete, and a code of
    // one symbol is not: give it a second symbol that is never sent.
    int usedRunSymbols = 0;
    for (uint32_t frequency : runFrequency) {
        usedRunSymbols += frequency != 0 ? 1 : 0;
    }
    if (usedRunSymbols == 1) {
        // Example: if every run is 18, symbol 0 gets the extra count and 0 and 18 both get length
        // 1.
        ++runFrequency[runFrequency[0] == 0 ? 0 : 1];
    }
    uint8_t runLengths[kCodeLengthSymbols];
    // Each of these lengths is sent in 3 bits, hence a separate limit.
    BuildLimitedCodeLengths(runFrequency, kCodeLengthSymbols, kMaxCodeLengthCodeLength, runLengths);
    int runLengthCount = kCodeLengthSymbols;
    // The header lists code-length lengths in kCodeLengthOrder, so trailing zeros in that order
    // are dropped, down to the minimum of four.
    while (runLengthCount > 4 && runLengths[kCodeLengthOrder[runLengthCount - 1]] == 0) {
        --runLengthCount;
    }

    uint16_t literalCodes[kLiteralLengthSymbols];
    uint16_t distanceCodes[kDistanceSymbols];
    uint16_t runCodes[kCodeLengthSymbols];
    BuildReversedCanonicalCodes(literalLengths, kLiteralLengthSymbols, literalCodes);
    BuildReversedCanonicalCodes(distanceLengths, kDistanceSymbols, distanceCodes);
    BuildReversedCanonicalCodes(runLengths, kCodeLengthSymbols, runCodes);

    // Header bits: 3 for BFINAL and type, 5 HLIT, 5 HDIST, 4 HCLEN, 3 per code-length length. The
    // sums after it add the runs, every token code (end-of-block included through its frequency of
    // 1) and all extra bits, giving the exact size of what follows.
    uint64_t bitCount = 3 + 5 + 5 + 4 + 3 * static_cast<uint64_t>(runLengthCount);
    for (int i = 0; i < runs.count; ++i) {
        bitCount += runLengths[runs.symbol[i]] + kCodeLengthExtraBits[runs.symbol[i]];
    }
    for (int symbol = 0; symbol < kLiteralLengthSymbols; ++symbol) {
        bitCount += uint64_t{literalFrequency[symbol]} * literalLengths[symbol];
    }
    for (int code = 0; code < kLengthCodes; ++code) {
        bitCount += uint64_t{literalFrequency[kFirstLengthSymbol + code]} * kLengthExtraBits[code];
    }
    for (int code = 0; code < kDistanceCodes; ++code) {
        bitCount += uint64_t{distanceFrequency[code]} * (distanceLengths[code] + kDistanceExtraBits[code]);
    }

    writer.BeginBlock(bitCount);
    // BFINAL in bit 0, block type in bits 1-2.
    writer.Put((isFinal ? 1u : 0u) | kDynamicBlock << 1, 3);
    // HLIT, HDIST and HCLEN, each stored as the count minus its minimum.
    writer.Put(static_cast<uint32_t>(literalCount - kFirstLengthSymbol), 5);
    writer.Put(static_cast<uint32_t>(distanceCount - 1), 5);
    writer.Put(static_cast<uint32_t>(runLengthCount - 4), 4);
    for (int i = 0; i < runLengthCount; ++i) {
        writer.Put(runLengths[kCodeLengthOrder[i]], 3);
    }
    for (int i = 0; i < runs.count; ++i) {
        const int symbol = runs.symbol[i];
        writer.Put(runCodes[symbol], runLengths[symbol]);
        if (kCodeLengthExtraBits[symbol] != 0) {
            writer.Put(runs.extra[i], kCodeLengthExtraBits[symbol]);
        }
    }
    for (int32_t i = 0; i < tokenCount; ++i) {
        const uint32_t token = tokens[i];
        if (token < kFirstMatchToken) {
            writer.Put(literalCodes[token], literalLengths[token]);
            continue;
        }
        const uint32_t length = MatchLength(token);
        const uint32_t distance = MatchDistance(token);
        const int lengthCode = kLengthCodeOf.code[length];
        const int lengthSymbol = kFirstLengthSymbol + lengthCode;
        const int distanceCode = DistanceCode(distance);
        // The whole match goes out in one Put: length code, length extra bits, distance code,
        // distance extra bits, at most 15 + 5 + 15 + 13 = 48 bits. Length 12 at distance 5 is
        // length code 8 with extra value 1, then distance code 4 with extra value 0.
        uint64_t bits = literalCodes[lengthSymbol];
        int count = literalLengths[lengthSymbol];
        bits |= uint64_t{length - kLengthBase[lengthCode]} << count;
        count += kLengthExtraBits[lengthCode];
        bits |= uint64_t{distanceCodes[distanceCode]} << count;
        count += distanceLengths[distanceCode];
        bits |= uint64_t{distance - kDistanceBase[distanceCode]} << count;
        count += kDistanceExtraBits[distanceCode];
        writer.Put(bits, count);
    }
    writer.Put(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
    writer.EndBlock();
}

}  // namespace deflate
}  // namespace ovk
