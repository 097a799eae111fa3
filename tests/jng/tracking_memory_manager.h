// A memory manager for tests: counts the requests by tag, forwards them to the
// manager it replaces, and can be told to fail in one of several ways.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "ovk/Utils/MemoryManager.h"
#include "ovk/Utils/SystemServices.h"
#include "ovk/Utils/UArray.h"

namespace jngtest {

enum class Failure { kNone, kReturnNull, kThrowBadIndex, kThrowOther };

class TrackingMemoryManager : public ovk::MemoryManager {
public:
    TrackingMemoryManager() : replaced_(ovk::SystemServices::Get().ReplaceMemoryManager(this)) {}
    ~TrackingMemoryManager() override { ovk::SystemServices::Get().ReplaceMemoryManager(replaced_); }

    void* Allocate(size_t size, const char* tag) override {
        ++requests_[tag];
        switch (failure_) {
        case Failure::kReturnNull:
            return nullptr;
        case Failure::kThrowBadIndex: {
            const ovk::UArray<int> empty;
            return const_cast<int*>(&empty[0]);
        }
        case Failure::kThrowOther:
            throw std::runtime_error("not an ErrorDescription");
        case Failure::kNone:
            break;
        }
        ++live_;
        if (size > largest_) {
            largest_ = size;
        }
        return replaced_->Allocate(size, tag);
    }
    void Free(void* pointer, const char* tag) override {
        ++requests_[tag];
        --live_;
        replaced_->Free(pointer, tag);
    }
    void* Reallocate(void* pointer, size_t size, const char* tag) override {
        ++requests_[tag];
        return replaced_->Reallocate(pointer, size, tag);
    }

    void FailFromNowOn(Failure failure) { failure_ = failure; }
    int Requests(const std::string& tag) const {
        const auto found = requests_.find(tag);
        return found == requests_.end() ? 0 : found->second;
    }
    // Blocks handed out through this manager and not yet freed.
    int Live() const { return live_; }
    // The largest block asked for.
    size_t LargestRequest() const { return largest_; }

private:
    ovk::MemoryManager* const replaced_;
    std::map<std::string, int> requests_;
    Failure failure_ = Failure::kNone;
    int live_ = 0;
    size_t largest_ = 0;
};

}  // namespace jngtest
