// Installs itself as the services' message sink for its lifetime and keeps
// every message as the list of its parts.
#pragma once

#include <string>
#include <vector>

#include "ovk/Utils/MessageSink.h"
#include "ovk/Utils/String.h"
#include "ovk/Utils/SystemServices.h"

namespace jngtest {

class RecordingMessageSink : public ovk::MessageSink {
public:
    RecordingMessageSink() : replaced_(ovk::SystemServices::Get().ReplaceMessageSink(this)) {}
    ~RecordingMessageSink() override { ovk::SystemServices::Get().ReplaceMessageSink(replaced_); }

    void Begin() override {
        messages_.emplace_back();
        open_ = true;
    }
    void End() override { open_ = false; }
    void Write(const ovk::String& text) override {
        if (!open_) {
            stray_.emplace_back(text.c_str());
            return;
        }
        messages_.back().emplace_back(text.c_str());
    }

    const std::vector<std::vector<std::string>>& Messages() const { return messages_; }
    // Writes outside Begin and End; there should be none.
    const std::vector<std::string>& Stray() const { return stray_; }

private:
    ovk::MessageSink* replaced_;
    std::vector<std::vector<std::string>> messages_;
    std::vector<std::string> stray_;
    bool open_ = false;
};

}  // namespace jngtest
