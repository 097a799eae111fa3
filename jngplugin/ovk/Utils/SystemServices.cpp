/*
 * Provides the process-wide services object. It holds a default memory manager, file system and
 * discarding sink, plus pointers to the memory manager and message sink currently in use.
 * Replacing either returns the previous one so callers can restore it.
 */
#include "ovk/Utils/SystemServices.h"

namespace ovk {

SystemServices& SystemServices::Get() {
    // A function-local static, created on first call. C++ guarantees its initialisation happens
    // once even with concurrent callers.
    static SystemServices services;
    return services;
}

SystemServices::SystemServices()
    : activeMemoryManager_(&memoryManager_), activeMessageSink_(&discardingSink_) {}

MemoryManager& SystemServices::GetMemoryManager() { return *activeMemoryManager_; }

UFileSystem& SystemServices::GetFileSystem() { return fileSystem_; }

MessageSink& SystemServices::GetInfoSink() { return *activeMessageSink_; }

// The info, warning, error and debug sinks all resolve to the same active sink.
MessageSink& SystemServices::GetWarningSink() { return *activeMessageSink_; }

MessageSink& SystemServices::GetErrorSink() { return *activeMessageSink_; }

MessageSink& SystemServices::GetDebugSink() { return *activeMessageSink_; }

MemoryManager* SystemServices::ReplaceMemoryManager(MemoryManager* replacement) {
    MemoryManager* const replaced = activeMemoryManager_;
    // Passing null restores the built-in manager, so the active pointer is never null.
    activeMemoryManager_ = replacement != nullptr ? replacement : &memoryManager_;
    return replaced;
}

MessageSink* SystemServices::ReplaceMessageSink(MessageSink* replacement) {
    MessageSink* const replaced = activeMessageSink_;
    activeMessageSink_ = replacement != nullptr ? replacement : &discardingSink_;
    return replaced;
}

}  // namespace ovk
