/*
 * Builds ErrorDescription's fixed-size texts without allocating. Every copy is cut to its array's
 * capacity. The call chain starts with the throwing function and grows by " <- caller()" as RunAs
 * passes the exception outward.
 */
#include "ovk/Utils/ErrorDescription.h"

#include <cstring>

namespace ovk {

namespace {

const char* const kCodeNames[] = {"UNKNOWN", "BAD_ALLOC"};

// Copies at most `capacity` characters and terminates; returns the count copied.
int32_t CopyCut(char* target, int32_t capacity, const char* source) noexcept {
    // The target needs room for capacity plus one bytes, which the capacity + 1 arrays provide.
    int32_t length = 0;
    if (source != nullptr) {
        while (length < capacity && source[length] != '\0') {
            target[length] = source[length];
            ++length;
        }
    }
    target[length] = '\0';
    return length;
}

}  // namespace

ErrorDescription::ErrorDescription(int32_t code, const char* message, const char* function,
                                   const char* file, int32_t line) noexcept
    : code_(code), line_(line), severity_(1), callChainLength_(0) {
    CopyCut(message_, kMessageCapacity, message);
    // A drive prefix says nothing about where in the sources the error arose.
    const char* colon = file != nullptr ? std::strchr(file, ':') : nullptr;
    CopyCut(file_, kFileCapacity, colon != nullptr ? colon + 1 : file);
    callChain_[0] = '\0';
    if (function != nullptr && function[0] != '\0') {
        AppendToChain(function);
        AppendToChain("()");
    } else {
        AppendToChain("(unknown)");
    }
}

void ErrorDescription::AppendCaller(const char* function) noexcept {
    AppendToChain(" <- ");
    if (function != nullptr && function[0] != '\0') {
        AppendToChain(function);
        AppendToChain("()");
    } else {
        AppendToChain("(unknown)");
    }
}

const char* ErrorDescription::CodeName() const noexcept {
    const int32_t count = static_cast<int32_t>(sizeof kCodeNames / sizeof kCodeNames[0]);
    // Codes outside the table fall back to "UNKNOWN".
    return code_ >= 0 && code_ < count ? kCodeNames[code_] : kCodeNames[UNKNOWN];
}

void ErrorDescription::AppendToChain(const char* text) noexcept {
    // Once the chain is full, capacity drops to 0, so later appends only rewrite the terminator.
    callChainLength_ += CopyCut(callChain_ + callChainLength_,
                                kCallChainCapacity - callChainLength_, text);
}

}  // namespace ovk
