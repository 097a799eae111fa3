// An ordered list of texts kept in two flat arrays: the texts one after the
// other, each with its terminating zero, and where each one starts.
#pragma once

#include "ovk/Utils/UArray.h"

namespace ovk {

class UStringList {
public:
    void Add(const char* text);
    int32_t Count() const noexcept { return starts_.Num(); }
    const char* operator[](int32_t i) const { return texts_.Data() + starts_[i]; }

private:
    UArray<char> texts_;
    UArray<int32_t> starts_;
};

}  // namespace ovk
