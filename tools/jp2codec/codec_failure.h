#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace jp2codec {

// A failed codec call: what was attempted and the status it returned.
class CodecFailure : public std::runtime_error {
public:
    CodecFailure(const std::string& what, int32_t status) : std::runtime_error(what), status_(status) {}
    int32_t status() const { return status_; }

private:
    int32_t status_;
};

// Throws a CodecFailure for any status but success.
inline void check(int32_t status, const std::string& what) {
    if (status != 0) throw CodecFailure(what, status);
}

}  // namespace jp2codec
