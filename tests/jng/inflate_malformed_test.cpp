// The decompressor on hand-made streams: what RFC 1951 and zlib accept it
// accepts, and every malformed, truncated or oversized stream gives false
// without touching memory outside its buffers (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ResourceLoader/Image/Deflater.h"
#include "ResourceLoader/Image/Inflater.h"
#include "deflate_stream_builder.h"
#include "test_inputs.h"
#include "zlib_oracle.h"

namespace {

using jngtest::Bytes;
using jngtest::CodeLengthItem;
using jngtest::DeflateStreamBuilder;

// The fixed code (RFC 1951, 3.2.6).
void FixedSymbol(DeflateStreamBuilder& stream, int symbol) {
    // The fixed code's four ranges, each with its first code and bit count: literals 0–143 take 8
    // bits from 0x30 ('a', 97, becomes 0x91), 144–255 take 9 bits from 0x190, 256–279 take 7 bits
    // from 0, and 280 upwards take 8 bits from 0xC0, so symbols 286 and 287 still get a code a
    // test can send.
    if (symbol < 144) {
        stream.Code(0x30 + symbol, 8);
    } else if (symbol < 256) {
        stream.Code(0x190 + symbol - 144, 9);
    } else if (symbol < 280) {
        stream.Code(symbol - 256, 7);
    } else {
        stream.Code(0xC0 + symbol - 280, 8);
    }
}

Bytes Fixed(const std::function<void(DeflateStreamBuilder&)>& body) {
    DeflateStreamBuilder stream;
    // The first bit marks the block final and the next two choose block type 1, the fixed code;
    // `body` must send its own end-of-block symbol 256.
    stream.Bits(1, 1).Bits(1, 2);
    body(stream);
    return stream.Bytes();
}

// Symbols left out get length 0; if a symbol is listed twice, the later length wins.
std::vector<int> Lengths(int count, std::initializer_list<std::pair<int, int>> symbolLengths) {
    std::vector<int> lengths(count, 0);
    for (const auto& [symbol, length] : symbolLengths) {
        lengths[symbol] = length;
    }
    return lengths;
}

// A final dynamic block whose two codes have the given lengths; `body` sends
// symbols through `Send(stream, lengths, symbol)`.
Bytes Dynamic(const std::vector<int>& literalLengths, const std::vector<int>& distanceLengths,
              const std::function<void(DeflateStreamBuilder&)>& body) {
    DeflateStreamBuilder stream;
    // Literal/length and distance lengths go out as one sequence, and their sizes become HLIT and
    // HDIST, so the two codes must be joined in that order.
    std::vector<int> all = literalLengths;
    all.insert(all.end(), distanceLengths.begin(), distanceLengths.end());
    jngtest::DynamicHeader(stream, true, static_cast<int>(literalLengths.size()),
                           static_cast<int>(distanceLengths.size()), jngtest::UsualCodeLengthCode(),
                           jngtest::PlainLengths(all));
    body(stream);
    return stream.Bytes();
}

void Send(DeflateStreamBuilder& stream, const std::vector<int>& lengths, int symbol) {
    // The canonical codes are rebuilt from `lengths` on each call, and the symbol's code is sent
    // with the bit count its length gives.
    stream.Code(jngtest::CanonicalCodes(lengths)[symbol], lengths[symbol]);
}

Bytes HeaderOnly(int literalCount, int distanceCount, const std::vector<int>& codeLengthCode,
                 const std::vector<CodeLengthItem>& items) {
    DeflateStreamBuilder stream;
    jngtest::DynamicHeader(stream, true, literalCount, distanceCount, codeLengthCode, items);
    // Sixteen zero bits follow the header, so the stream does not end right after it.
    return stream.Bits(0, 16).Bytes();
}

struct StreamCase {
    std::string name;
    Bytes stream;
    // The number of output bytes given to both decoders; the literal and match cases use 5 to run
    // out of room.
    size_t capacity;
    // This verdict may differ from `zlibAccepts`: the stored block with a wrong NLEN and the
    // incomplete code with unused free codes are accepted here and refused by zlib.
    bool oursAccepts;
    std::string output;  // when accepted
    bool zlibAccepts;  // zlib's verdict with the same room for the output
};

std::vector<StreamCase> Cases() {
    // 'a' and end of block at one bit each make a complete code in which 'a' is 0 and 256 is 1.
    const std::vector<int> aAndEnd = Lengths(257, {{'a', 1}, {256, 1}});
    // Lengths 2, 2 and 1 fill the code exactly (1/4 + 1/4 + 1/2), and 257 is a match of length 3
    // with no extra bits.
    const std::vector<int> aEndAndLength3 = Lengths(258, {{'a', 2}, {256, 2}, {257, 1}});
    // HDIST cannot be below one, so a single zero length is how a block declares no distance code
    // at all.
    const std::vector<int> noDistance = {0};
    // 258 zero lengths, one for each of the 257 literal/length and 1 distance symbols that
    // `HeaderOnly(257, 1, ...)` declares.
    std::vector<CodeLengthItem> fullOfZeros(258, CodeLengthItem{0});
    // The first five cases are ones the inflater must accept; every case after them must be
    // refused by both decoders.
    return {
        {"distance code with no symbols", Dynamic(aAndEnd, noDistance, [&](DeflateStreamBuilder& s) {
             // Only literals and the end follow, so the empty distance code is never needed.
             Send(s, aAndEnd, 'a');
             Send(s, aAndEnd, 'a');
             Send(s, aAndEnd, 256);
         }), 16, true, "aa", true},
        {"distance code of a single symbol of length 1",
         Dynamic(aEndAndLength3, {1}, [&](DeflateStreamBuilder& s) {
             Send(s, aEndAndLength3, 'a');
             // Length 3 at distance 1 repeats the single 'a' three times, giving "aaaa".
             Send(s, aEndAndLength3, 257);
             s.Code(0, 1);  // distance code 0: distance 1
             Send(s, aEndAndLength3, 256);
         }), 16, true, "aaaa", true},
        {"literal/length code of the end of block alone",
         Dynamic(Lengths(257, {{256, 1}}), noDistance,
                 [&](DeflateStreamBuilder& s) { s.Code(0, 1); }),
         16, true, "", true},
        {"stored block whose NLEN is not the complement of LEN",
         DeflateStreamBuilder().Bits(1, 1).Bits(0, 2).Byte(5).Byte(0).Byte(0x12).Byte(0x34)
             .Byte('h').Byte('e').Byte('l').Byte('l').Byte('o').Bytes(),
         16, true, "hello", false},
        {"incomplete literal/length code whose free codes never occur",
         Dynamic(Lengths(257, {{'a', 1}, {256, 2}}), noDistance, [&](DeflateStreamBuilder& s) {
             // With 'a' at 1 bit and the end at 2 bits the codes are 0 and 10, leaving 11 free;
             // the stream sends only the assigned two.
             s.Code(0, 1);
             s.Code(2, 2);
         }), 16, true, "a", false},

        {"block type 3", DeflateStreamBuilder().Bits(1, 1).Bits(3, 2).Bits(0, 13).Bytes(), 16, false, "", false},
        {"empty source", {}, 16, false, "", false},
        {"fixed block with literal/length symbol 286",
         Fixed([](DeflateStreamBuilder& s) { FixedSymbol(s, 286); FixedSymbol(s, 256); }), 16, false, "", false},
        {"fixed block with distance code 30", Fixed([](DeflateStreamBuilder& s) {
             FixedSymbol(s, 'a');
             FixedSymbol(s, 257);
             // Fixed distance codes are five bits, and the code defines no distance for 30 or 31.
             s.Code(30, 5);
             FixedSymbol(s, 256);
         }), 16, false, "", false},
        {"distance reaching before the output", Fixed([](DeflateStreamBuilder& s) {
             FixedSymbol(s, 'a');
             FixedSymbol(s, 257);
             // Only one byte has been written, so distance 2 points before the buffer.
             s.Code(1, 5);  // distance 2
             FixedSymbol(s, 256);
         }), 16, false, "", false},
        {"match before any output", Fixed([](DeflateStreamBuilder& s) {
             FixedSymbol(s, 257);
             // Distance code 0 is distance 1, with nothing written yet to copy from.
             s.Code(0, 5);
             FixedSymbol(s, 256);
         }), 16, false, "", false},
        {"match longer than the room left", Fixed([](DeflateStreamBuilder& s) {
             FixedSymbol(s, 'a');
             FixedSymbol(s, 264);  // length 10
             // Distance 1 copies 'a' ten times: 11 bytes into a capacity of 5.
             s.Code(0, 5);
             FixedSymbol(s, 256);
         }), 5, false, "", false},
        {"literals beyond the room left", Fixed([](DeflateStreamBuilder& s) {
             // Six literals, one more than the capacity of 5.
             for (char c : std::string("abcdef")) FixedSymbol(s, c);
             FixedSymbol(s, 256);
         }), 5, false, "", false},
        {"over-subscribed literal/length code",
         Dynamic(Lengths(257, {{'a', 1}, {'b', 1}, {256, 1}}), noDistance,
                 [](DeflateStreamBuilder& s) { s.Code(0, 1); }), 16, false, "", false},
        {"over-subscribed distance code",
         Dynamic(aEndAndLength3, {1, 1, 1}, [](DeflateStreamBuilder& s) { s.Code(0, 2); }),
         16, false, "", false},
        {"incomplete code-length code",
         HeaderOnly(257, 1, Lengths(19, {{0, 2}, {1, 2}, {18, 2}}), {{18, 127}, {18, 98}, {1}, {0}}),
         16, false, "", false},
        {"code-length code of a single symbol",
         HeaderOnly(257, 1, Lengths(19, {{0, 1}}), fullOfZeros), 16, false, "", false},
        {"over-subscribed code-length code", HeaderOnly(257, 1, std::vector<int>(19, 4), fullOfZeros),
         16, false, "", false},
        {"repeat code 16 with no previous length",
         HeaderOnly(257, 1, jngtest::UsualCodeLengthCode(), {{16, 0}}), 16, false, "", false},
        {"repeat code 18 running past HLIT + HDIST",
         HeaderOnly(257, 1, jngtest::UsualCodeLengthCode(), {{18, 127}, {18, 127}}), 16, false, "", false},
        {"repeat code 16 running past HLIT + HDIST",
         HeaderOnly(257, 1, jngtest::UsualCodeLengthCode(), {{18, 127}, {18, 107}, {1}, {16, 3}}),
         16, false, "", false},
        {"no code for the end of block",
         Dynamic(Lengths(257, {{'a', 1}, {'b', 1}}), noDistance,
                 [](DeflateStreamBuilder& s) { s.Code(0, 1); }), 16, false, "", false},
        {"code the block's code does not assign",
         Dynamic(Lengths(257, {{'a', 1}, {256, 2}}), noDistance, [](DeflateStreamBuilder& s) {
             s.Code(0, 1);
             // Here the free code 11 is sent, which decodes to no symbol.
             s.Code(3, 2);
         }), 16, false, "", false},
        {"length symbol where no distance code exists",
         Dynamic(aEndAndLength3, noDistance, [&](DeflateStreamBuilder& s) {
             Send(s, aEndAndLength3, 'a');
             Send(s, aEndAndLength3, 257);
             // This bit would be a distance code, but the block declares none.
             s.Code(0, 1);
             Send(s, aEndAndLength3, 256);
         }), 16, false, "", false},
        {"literal/length symbol 286 in a dynamic code",
         Dynamic(Lengths(288, {{'a', 2}, {256, 2}, {286, 1}}), noDistance, [](DeflateStreamBuilder& s) {
             // With 286 at one bit and 'a' and 256 at two, the canonical codes are 0 for 286, 10
             // for 'a' and 11 for 256, so the first bit already decodes symbol 286.
             s.Code(0, 2);
             s.Code(1, 1);
         }), 16, false, "", false},
        {"stored block longer than the source",
         DeflateStreamBuilder().Bits(1, 1).Bits(0, 2).Byte(10).Byte(0).Byte(0xF5).Byte(0xFF).Byte('a').Bytes(),
         16, false, "", false},
        {"stored block header cut short", DeflateStreamBuilder().Bits(1, 1).Bits(0, 2).Byte(5).Bytes(),
         16, false, "", false},
        {"stored block larger than the room left",
         DeflateStreamBuilder().Bits(1, 1).Bits(0, 2).Byte(5).Byte(0).Byte(0xFA).Byte(0xFF)
             .Byte('h').Byte('e').Byte('l').Byte('l').Byte('o').Bytes(),
         4, false, "", false},
        {"source ending after a block that is not final",
         DeflateStreamBuilder().Bits(0, 1).Bits(0, 2).Byte(1).Byte(0).Byte(0xFE).Byte(0xFF).Byte('x').Bytes(),
         16, false, "", false},
    };
}

TEST(InflaterStreams, AcceptsAndRejectsAsTheFormatSays) {
    // Each case gets a fresh inflater and a zero-filled buffer of exactly `capacity` bytes, so any
    // write past it reaches memory the sanitizer watches.
    for (const StreamCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ovk::Inflater inflater;
        Bytes output(c.capacity);
        const bool accepted = inflater.Inflate(c.stream.data(), c.stream.size(), output.data(), output.size());
        EXPECT_EQ(accepted, c.oursAccepts);
        if (accepted) {
            // Only the first `BytesWritten()` bytes are output; the rest of the buffer is still
            // zero.
            EXPECT_EQ(std::string(output.begin(), output.begin() + inflater.BytesWritten()), c.output);
        }
        // zlib gets the same stream and the same room, and only its accept or refuse verdict is
        // compared.
        EXPECT_EQ(jngtest::ZlibRawInflate(c.stream, c.capacity).has_value(), c.zlibAccepts);
    }
}

TEST(InflaterStreams, EveryTruncationOfAValidStreamFails) {
    jngtest::ZlibSettings manyBlocks;
    // A low memory level and a flush every 1500 bytes split zlib's output into several blocks.
    manyBlocks.memoryLevel = 1;
    manyBlocks.flushEvery = 1500;
    const Bytes input = jngtest::ImageLikeBytes(6000, 12);
    ovk::Deflater deflater;
    ovk::UArray<uint8_t> ours;
    deflater.Deflate(input.data(), input.size(), ours);
    const std::vector<std::pair<std::string, Bytes>> streams = {
        {"zlib, several blocks of all types", jngtest::ZlibRawDeflate(input, manyBlocks)},
        {"ours", Bytes(ours.Data(), ours.Data() + ours.Num())},
    };
    for (const auto& [name, stream] : streams) {
        SCOPED_TRACE(name);
        ovk::Inflater inflater;
        Bytes output(input.size());
        // The whole stream must inflate first, so each refusal below comes from the cut and not
        // from the stream itself.
        ASSERT_TRUE(inflater.Inflate(stream.data(), stream.size(), output.data(), output.size()));
        // Every strict prefix, from the empty one up to one byte short, must be refused.
        for (size_t length = 0; length < stream.size(); ++length) {
            // A copy of exactly `length` bytes lets the sanitizer see any read past it.
            const Bytes prefix(stream.begin(), stream.begin() + length);
            ASSERT_FALSE(inflater.Inflate(prefix.data(), prefix.size(), output.data(), output.size()))
                << "prefix of " << length << " bytes";
        }
    }
}

TEST(InflaterStreams, EveryTooSmallDestinationFails) {
    const Bytes input = jngtest::RepetitiveText(3000);
    const Bytes stream = jngtest::ZlibRawDeflate(input, {});
    ovk::Inflater inflater;
    // Capacities 0, 7, 14, … up to 2996 are all short of the 3000 bytes the stream holds.
    for (size_t capacity = 0; capacity < input.size(); capacity += 7) {
        Bytes output(capacity);
        ASSERT_FALSE(inflater.Inflate(stream.data(), stream.size(), output.data(), output.size()))
            << "capacity " << capacity;
        // A failed call may have written some output, but never more than the buffer it was given.
        EXPECT_LE(inflater.BytesWritten(), capacity);
    }
}

}  // namespace
