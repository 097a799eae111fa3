#include "ovk/Utils/SystemServices.h"

namespace ovk {

SystemServices& SystemServices::Get() {
    static SystemServices services;
    return services;
}

SystemServices::SystemServices() : activeMemoryManager_(&memoryManager_) {}

MemoryManager& SystemServices::GetMemoryManager() { return *activeMemoryManager_; }

UFileSystem& SystemServices::GetFileSystem() { return fileSystem_; }

MessageSink& SystemServices::GetInfoSink() { return messageSink_; }

MessageSink& SystemServices::GetWarningSink() { return messageSink_; }

MessageSink& SystemServices::GetErrorSink() { return messageSink_; }

MessageSink& SystemServices::GetDebugSink() { return messageSink_; }

MemoryManager* SystemServices::ReplaceMemoryManager(MemoryManager* replacement) {
    MemoryManager* const replaced = activeMemoryManager_;
    activeMemoryManager_ = replacement != nullptr ? replacement : &memoryManager_;
    return replaced;
}

}  // namespace ovk
