// Reading the values of command-line options. A malformed or out-of-range value
// is a BadOption (exit status 1); an unknown option, a missing value, options
// that exclude each other or a wrong number of files are a UsageError (status 2).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace jp2codec {

class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class BadOption : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Pair {
    uint32_t first;
    uint32_t second;
};

// A whole number from `lowest` to `highest`; `option` names it in the message.
uint32_t wholeNumber(const std::string& option, const std::string& text, uint32_t lowest, uint32_t highest);
uint64_t wholeNumber64(const std::string& option, const std::string& text, uint64_t lowest);
// A decimal number of at least `lowest`, such as 12 or 2.5.
double realNumber(const std::string& option, const std::string& text, double lowest);
// Two whole numbers from `lowest` to `highest` joined by `separator`: 64x32, 13,0.
Pair wholePair(const std::string& option, const std::string& text, char separator, uint32_t lowest, uint32_t highest);
// `count` whole numbers separated by commas.
std::vector<uint32_t> wholeList(const std::string& option, const std::string& text, size_t count, uint32_t lowest,
                                uint32_t highest);
bool isPowerOfTwo(uint32_t value);
uint32_t exponentOf(uint32_t powerOfTwo);

// Walks the words of a command line: options with and without values, and files.
class ArgumentCursor {
public:
    explicit ArgumentCursor(const std::vector<std::string>& words) : words_(words) {}
    bool done() const { return next_ >= words_.size(); }
    const std::string& take() { return words_[next_++]; }
    // The value of the option just taken; a missing value is a usage error.
    const std::string& valueOf(const std::string& option);
    static bool isOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

private:
    const std::vector<std::string>& words_;
    size_t next_ = 0;
};

}  // namespace jp2codec
