// Receives the texts the loaders and savers produce. A message is Begin, one
// or more Write calls, then End.
#pragma once

namespace ovk {

class String;

class MessageSink {
public:
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void Write(const String& text) = 0;
    virtual ~MessageSink() = default;
};

// The sink the library installs: the plug-in reports failures through its
// result codes, so the texts go nowhere.
class UDiscardingMessageSink final : public MessageSink {
public:
    void Begin() override {}
    void End() override {}
    void Write(const String&) override {}
};

}  // namespace ovk
