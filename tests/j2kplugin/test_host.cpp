#include "test_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <stdexcept>

#include "hostapi/results.h"

struct HostHandleBlock {
    std::vector<uint8_t> bytes;
    int locks = 0;
};

struct HostBufferBlock {};

struct HostWriteDescriptor {};

namespace testhost {
namespace {

TestHost* current = nullptr;
std::set<HostHandleBlock*> handles;

HostHandle newHandle(int32_t size) {
    if (current && current->failHandleAllocation) return nullptr;
    auto* block = new HostHandleBlock{std::vector<uint8_t>(static_cast<std::size_t>(size)), 0};
    handles.insert(block);
    return block;
}

void disposeHandle(HostHandle handle) {
    if (handles.erase(handle)) delete handle;
}

int32_t handleSize(HostHandle handle) {
    return handles.count(handle) ? static_cast<int32_t>(handle->bytes.size()) : 0;
}

HostResult setHandleSize(HostHandle, int32_t) {
    return paramErr;
}

void* lockHandle(HostHandle handle, uint8_t) {
    if (!handles.count(handle)) return nullptr;
    ++handle->locks;
    return handle->bytes.data();
}

void unlockHandle(HostHandle handle) {
    if (handles.count(handle) && handle->locks > 0) --handle->locks;
}

HostResult allocateBuffer(int32_t, BufferID* buffer) {
    *buffer = nullptr;
    return memFullErr;
}

void* lockBuffer(BufferID, uint8_t) {
    return nullptr;
}

void unlockBuffer(BufferID) {}
void freeBuffer(BufferID) {}
int32_t bufferSpace() {
    return 0;
}

PIWriteDescriptor openWriteDescriptor() {
    return new HostWriteDescriptor;
}

HostResult closeWriteDescriptor(PIWriteDescriptor writer, HostHandle* descriptor) {
    delete writer;
    *descriptor = newHandle(0);
    if (current) ++current->descriptorsWritten;
    return noErr;
}

HostResult putInteger(PIWriteDescriptor, DescriptorKeyID, int32_t) {
    return noErr;
}

HostResult putEnumerated(PIWriteDescriptor, DescriptorKeyID, DescriptorEnumTypeID, DescriptorEnumID) {
    return noErr;
}

HostResult putBoolean(PIWriteDescriptor, DescriptorKeyID, uint8_t) {
    return noErr;
}

HandleProcs handleProcs{1, newHandle, disposeHandle, handleSize, setHandleSize, lockHandle, unlockHandle};
BufferProcs bufferProcs{1, allocateBuffer, lockBuffer, unlockBuffer, freeBuffer, bufferSpace};
WriteDescriptorProcs writeProcs{1, openWriteDescriptor, closeWriteDescriptor, putInteger, putEnumerated, putBoolean};

}  // namespace

FormatPluginEntry corvaneEntry() {
    static FormatPluginEntry entry = [] {
        std::string path = std::string(CORVANE_BINARY_DIR) + "/plugins/corvane.8bi";
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(dlerror());
        return reinterpret_cast<FormatPluginEntry>(dlsym(library, "ENTRYPOINT"));
    }();
    return entry;
}

TestHost::TestHost(const std::vector<uint8_t>& file) {
    char name[] = "/tmp/corvane_test_XXXXXX";
    descriptor_ = mkstemp(name);
    path_ = name;
    if (descriptor_ < 0 || ::write(descriptor_, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
        throw std::runtime_error("cannot write the test file");
    }
    spec_.name = path_.c_str();
    record.version = kCurrentFormatRecordVersion;
    record.hostSig = HOST_FOUR_CHAR_CODE('8', 'B', 'I', 'M');
    record.maxData = 1 << 20;
    record.dataFork = descriptor_;
    record.fileSpec = &spec_;
    record.advanceState = advanceState;
    record.progressProc = progressProc;
    record.handleProcs = &handleProcs;
    record.bufferProcs = &bufferProcs;
    descriptorParameters_.writeDescriptorProcs = &writeProcs;
    record.descriptorParameters = &descriptorParameters_;
}

TestHost::~TestHost() {
    disposeHandle(reinterpret_cast<HostHandle>(data));
    disposeHandle(descriptorParameters_.descriptor);
    ::close(descriptor_);
    ::unlink(path_.c_str());
}

int16_t TestHost::call(int16_t selector, int16_t preset) {
    for (int16_t plane = 0; plane < kPlaneMapEntries; ++plane) record.planeMap[plane] = plane;
    int16_t result = preset;
    current = this;
    corvaneEntry()(selector, &record, &data, &result);
    current = nullptr;
    return result;
}

int TestHost::dataLocks() const {
    auto handle = reinterpret_cast<HostHandle>(data);
    return handles.count(handle) ? handle->locks : -1;
}

HostResult TestHost::advanceState() {
    TestHost& host = *current;
    const FormatRecord& record = host.record;
    int call = static_cast<int>(host.pieces.size());
    host.pieces.push_back(Piece{record.theRect, record.loPlane, record.hiPlane, record.colBytes, record.rowBytes,
                                record.planeBytes});
    if (host.cancelAtAdvance >= 0 && call >= host.cancelAtAdvance) return userCanceledErr;
    auto width = static_cast<std::size_t>(record.imageSize.h);
    if (host.planes.empty()) {
        host.planes.assign(static_cast<std::size_t>(record.planes),
                           std::vector<uint16_t>(width * static_cast<std::size_t>(record.imageSize.v)));
    }
    const auto* bytes = static_cast<const uint8_t*>(record.data);
    for (int32_t x = record.theRect.left; x < record.theRect.right; ++x) {
        const uint8_t* sample = bytes + (x - record.theRect.left) * record.colBytes;
        uint16_t value = *sample;
        if (record.planeBytes == 2) std::memcpy(&value, sample, 2);
        host.planes[static_cast<std::size_t>(record.loPlane)][static_cast<std::size_t>(record.theRect.top) * width +
                                                                 static_cast<std::size_t>(x)] = value;
    }
    return noErr;
}

void TestHost::progressProc(int32_t done, int32_t total) {
    current->progress.emplace_back(done, total);
}

}  // namespace testhost
