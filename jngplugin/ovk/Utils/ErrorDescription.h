// The one exception type of the library. It is thrown by value while the
// stack unwinds, so it carries fixed-size texts and never allocates.
#pragma once

#include <cstdint>

namespace ovk {

class ErrorDescription {
public:
    enum Code : int32_t { UNKNOWN = 0, BAD_ALLOC = 1 };

    static constexpr int32_t kMessageCapacity = 1023;
    static constexpr int32_t kFileCapacity = 259;
    static constexpr int32_t kCallChainCapacity = 4095;

    // `function` starts the call chain; a null or empty one stands for an
    // unnamed thrower.
    ErrorDescription(int32_t code, const char* message, const char* function,
                     const char* file, int32_t line) noexcept;

    // Records that `function` passed the exception on.
    void AppendCaller(const char* function) noexcept;

    int32_t Code() const noexcept { return code_; }
    const char* CodeName() const noexcept;
    const char* Message() const noexcept { return message_; }
    const char* File() const noexcept { return file_; }
    const char* CallChain() const noexcept { return callChain_; }
    int32_t Line() const noexcept { return line_; }
    int32_t Severity() const noexcept { return severity_; }

private:
    void AppendToChain(const char* text) noexcept;

    int32_t code_;
    int32_t line_;
    int32_t severity_;
    int32_t callChainLength_;
    char message_[kMessageCapacity + 1];
    char file_[kFileCapacity + 1];
    char callChain_[kCallChainCapacity + 1];
};

// Runs `body` on behalf of `function`: an ErrorDescription passing through
// gets `function` appended to its call chain, and any other exception becomes
// an ErrorDescription "unknown error" thrown from `function`.
template <class Body>
auto RunAs(const char* function, const char* file, int32_t line, Body&& body)
    -> decltype(body()) {
    try {
        return body();
    } catch (ErrorDescription& error) {
        error.AppendCaller(function);
        throw;
    } catch (...) {
        throw ErrorDescription(ErrorDescription::UNKNOWN, "unknown error", function, file, line);
    }
}

}  // namespace ovk
