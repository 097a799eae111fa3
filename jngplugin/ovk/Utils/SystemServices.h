// The process-wide services: one object, built on first use and destroyed
// at exit. Single-threaded, like the host that calls the plug-in. A static
// object built before the services were first used is destroyed after them,
// so such an object must not keep memory of the library until exit.
#pragma once

#include "ovk/InterfaceImplementationsANSI/UFileSystemANSI.h"
#include "ovk/InterfaceImplementationsANSI/UMemoryManagerANSI.h"
#include "ovk/Utils/MessageSink.h"

namespace ovk {

class SystemServices {
public:
    static SystemServices& Get();

    virtual ~SystemServices() = default;
    virtual MemoryManager& GetMemoryManager();
    virtual UFileSystem& GetFileSystem();
    // The four message channels share one sink; loaders and savers use the
    // error channel.
    virtual MessageSink& GetInfoSink();
    virtual MessageSink& GetWarningSink();
    virtual MessageSink& GetErrorSink();
    virtual MessageSink& GetDebugSink();

    // Installs a manager that must free and resize the blocks of the one it
    // replaces (a tracking manager forwards to it); null restores the
    // library's own. Returns the manager replaced.
    MemoryManager* ReplaceMemoryManager(MemoryManager* replacement);
    // Installs a sink for all four channels, so that a test can read what the
    // loaders say; null restores the discarding one. Returns the sink replaced.
    MessageSink* ReplaceMessageSink(MessageSink* replacement);

    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

private:
    SystemServices();

    // Declared first so that it is destroyed last: the file system's texts
    // give their storage back to it while the object is torn down.
    UMemoryManagerANSI memoryManager_;
    MemoryManager* activeMemoryManager_;
    UDiscardingMessageSink discardingSink_;
    MessageSink* activeMessageSink_;
    UFileSystemANSI fileSystem_;
};

}  // namespace ovk
