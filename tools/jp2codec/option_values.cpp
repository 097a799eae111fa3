/*
 * Turns command-line text into numbers, pairs and lists, each checked against a range. Rejected
 * text throws BadOption with a message naming the option, the range and the text given. Whole
 * numbers all go through digitsValue, so signs, spaces and empty parts are refused.
 * ArgumentCursor::valueOf turns a missing value into a UsageError.
 */
#include "jp2codec/option_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace jp2codec {
namespace {

std::string range(uint64_t lowest, uint64_t highest) {
    return std::to_string(lowest) + " to " + std::to_string(highest);
}

// The digits of `text` as a number, or false when it is not only digits or too large.
bool digitsValue(const std::string& text, uint64_t* value) {
    // Nineteen digits at most keep the value below 10^19, under the 2^64 limit of about 1.8 x
    // 10^19, so result * 10 + digit cannot overflow. Longer text is refused even when it is all
    // leading zeros.
    if (text.empty() || text.size() > 19) return false;
    uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + static_cast<uint64_t>(c - '0');
    }
    *value = result;
    return true;
}

}  // namespace

uint32_t wholeNumber(const std::string& option, const std::string& text, uint32_t lowest, uint32_t highest) {
    uint64_t value = 0;
    if (!digitsValue(text, &value) || value < lowest || value > highest)
        throw BadOption(option + " takes a whole number from " + range(lowest, highest) + ", not '" + text + "'");
    return static_cast<uint32_t>(value);
}

uint64_t wholeNumber64(const std::string& option, const std::string& text, uint64_t lowest) {
    uint64_t value = 0;
    if (!digitsValue(text, &value) || value < lowest)
        throw BadOption(option + " takes a whole number of at least " + std::to_string(lowest) + ", not '" + text +
                        "'");
    return value;
}

double realNumber(const std::string& option, const std::string& text, double lowest) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(start, &end);
    // strtod alone would accept leading spaces, signs, a leading point, inf and nan. Requiring a
    // first digit, the whole text consumed and a finite result refuses them, so "-1", ".5" and "
    // 2" all fail.
    bool plain = !text.empty() && (text[0] >= '0' && text[0] <= '9');
    if (!plain || end != start + text.size() || errno != 0 || !std::isfinite(value) || value < lowest)
        throw BadOption(option + " takes a number of at least " + std::to_string(static_cast<int>(lowest)) +
                        ", not '" + text + "'");
    return value;
}

Pair wholePair(const std::string& option, const std::string& text, char separator, uint32_t lowest, uint32_t highest) {
    size_t split = text.find(separator);
    uint64_t first = 0, second = 0;
    // Both halves must be plain digits and in range; with separator x, "64x" and "x64" fail
    // because one side is empty.
    if (split == std::string::npos || !digitsValue(text.substr(0, split), &first) ||
        !digitsValue(text.substr(split + 1), &second) || first < lowest || first > highest || second < lowest ||
        second > highest)
        throw BadOption(option + " takes two whole numbers from " + range(lowest, highest) + " as A" + separator +
                        "B, not '" + text + "'");
    return Pair{static_cast<uint32_t>(first), static_cast<uint32_t>(second)};
}

std::vector<uint32_t> wholeList(const std::string& option, const std::string& text, size_t count, uint32_t lowest,
                                uint32_t highest) {
    std::vector<uint32_t> values;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        uint64_t value = 0;
        // Exactly count numbers are accepted. An empty part, as in "1,2,", or a list of the wrong
        // length throws.
        if (!digitsValue(part, &value) || value < lowest || value > highest) break;
        values.push_back(static_cast<uint32_t>(value));
        if (comma == std::string::npos) {
            if (values.size() == count) return values;
            break;
        }
        start = comma + 1;
    }
    throw BadOption(option + " takes " + std::to_string(count) + " whole numbers from " + range(lowest, highest) +
                    " separated by commas, not '" + text + "'");
}

bool isPowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

uint32_t exponentOf(uint32_t powerOfTwo) {
    uint32_t exponent = 0;
    while ((uint32_t{1} << exponent) < powerOfTwo) ++exponent;
    return exponent;
}

const std::string& ArgumentCursor::valueOf(const std::string& option) {
    if (done()) throw UsageError(option + " needs a value");
    return take();
}

}  // namespace jp2codec
