// Hand-made deflate streams for the decompressor's tests: bits least
// significant first, Huffman codes most significant first, and dynamic block
// headers spelled out symbol by symbol.
#pragma once

#include <cstdint>
#include <vector>

namespace jngtest {

class DeflateStreamBuilder {
public:
    DeflateStreamBuilder& Bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            PutBit((value >> i) & 1u);
        }
        return *this;
    }
    DeflateStreamBuilder& Code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            PutBit((code >> i) & 1u);
        }
        return *this;
    }
    DeflateStreamBuilder& AlignToByte() {
        while (bitCount_ % 8 != 0) {
            PutBit(0);
        }
        return *this;
    }
    DeflateStreamBuilder& Byte(uint8_t value) {
        AlignToByte();
        return Bits(value, 8);
    }
    std::vector<uint8_t> Bytes() const { return bytes_; }

private:
    void PutBit(uint32_t bit) {
        if (bitCount_ % 8 == 0) {
            bytes_.push_back(0);
        }
        bytes_.back() |= static_cast<uint8_t>(bit << (bitCount_ % 8));
        ++bitCount_;
    }

    std::vector<uint8_t> bytes_;
    size_t bitCount_ = 0;
};

// Canonical codes (RFC 1951, 3.2.2) of the given code lengths.
inline std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
    int lengthCount[16] = {};
    for (int length : lengths) {
        ++lengthCount[length];
    }
    lengthCount[0] = 0;
    uint32_t next[16] = {};
    uint32_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + lengthCount[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] != 0) {
            codes[symbol] = next[lengths[symbol]]++;
        }
    }
    return codes;
}

// One item of the code-length sequence: a length 0-15, or a repeat code 16-18
// with the value of its extra bits.
struct CodeLengthItem {
    int symbol;
    int extra = 0;
};

inline std::vector<CodeLengthItem> PlainLengths(const std::vector<int>& lengths) {
    std::vector<CodeLengthItem> items;
    for (int length : lengths) {
        items.push_back({length});
    }
    return items;
}

// The code-length code most tests use: complete, symbols 0-12 of 4 bits and
// 13-18 of 5 bits.
inline std::vector<int> UsualCodeLengthCode() {
    std::vector<int> lengths(19, 5);
    for (int symbol = 0; symbol <= 12; ++symbol) {
        lengths[symbol] = 4;
    }
    return lengths;
}

// Writes a dynamic block header: BFINAL, BTYPE 2, HLIT, HDIST, HCLEN = 19,
// the code-length code and `items` coded with it.
inline void DynamicHeader(DeflateStreamBuilder& stream, bool isFinal, int literalCount,
                          int distanceCount, const std::vector<int>& codeLengthCode,
                          const std::vector<CodeLengthItem>& items) {
    static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    static const int kExtraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
    stream.Bits(isFinal ? 1 : 0, 1).Bits(2, 2);
    stream.Bits(static_cast<uint32_t>(literalCount - 257), 5);
    stream.Bits(static_cast<uint32_t>(distanceCount - 1), 5);
    stream.Bits(19 - 4, 4);
    for (int symbol : kOrder) {
        stream.Bits(static_cast<uint32_t>(codeLengthCode[symbol]), 3);
    }
    const std::vector<uint32_t> codes = CanonicalCodes(codeLengthCode);
    for (const CodeLengthItem& item : items) {
        stream.Code(codes[item.symbol], codeLengthCode[item.symbol]);
        stream.Bits(static_cast<uint32_t>(item.extra), kExtraBits[item.symbol]);
    }
}

}  // namespace jngtest
