/*
 * Implements the test host's services as plain functions over process-wide state. Handles are heap
 * blocks tracked in a set, so disposal, size and lock queries ignore any pointer the host did not
 * hand out. Descriptors are flat arrays of DescriptorItem, copied byte for byte into and out of
 * handles. TestHost::call points the file-level `current` at its host for the length of one entry
 * call, and that is how the static advanceState and progressProc callbacks and the allocation
 * switch find the host. In writing mode advanceState fills the plug-in's row buffer from the
 * document; otherwise it gathers delivered rows into `planes`. save runs the editor's selectors in
 * order and ends with write finish once write start has been called.
 */
#include "test_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <stdexcept>

#include "hostapi/results.h"
#include "hostapi/selectors.h"

// A handle's storage: bytes whose size is fixed at allocation, and a lock count that lockHandle
// raises and unlockHandle lowers, never below zero.
struct HostHandleBlock {
    std::vector<uint8_t> bytes;
    int locks = 0;
};

struct HostBufferBlock {};

struct HostWriteDescriptor {
    std::vector<testhost::DescriptorItem> items;
};

// next is the index of the item getKey hands out next; getInteger and getEnumerated read the item
// just before it, so each of them must follow a getKey.
struct HostReadDescriptor {
    std::vector<testhost::DescriptorItem> items;
    std::size_t next = 0;
};

namespace testhost {
namespace {

// Non-null only while TestHost::call runs the entry; advanceState and progressProc dereference it
// unchecked, while newHandle and closeWriteDescriptor test it because they can run outside a call,
// for example from play.
TestHost* current = nullptr;
// Every live handle of every host; membership is what separates issued handles from stray or
// already disposed pointers.
std::set<HostHandleBlock*> handles;

// Returns null when the current host has failHandleAllocation set, otherwise a zero-filled block
// of `size` bytes registered in `handles`.
HostHandle newHandle(int32_t size) {
    if (current && current->failHandleAllocation) return nullptr;
    auto* block = new HostHandleBlock{std::vector<uint8_t>(static_cast<std::size_t>(size)), 0};
    handles.insert(block);
    return block;
}

// Disposing null, an unknown pointer, or the same handle twice does nothing, because erase then
// removes nothing and delete is skipped.
void disposeHandle(HostHandle handle) {
    if (handles.erase(handle)) delete handle;
}

// Unknown handles report size 0.
int32_t handleSize(HostHandle handle) { return handles.count(handle) ? static_cast<int32_t>(handle->bytes.size()) : 0; }

// Resizing is refused for every handle.
HostResult setHandleSize(HostHandle, int32_t) { return paramErr; }

// The returned pointer stays valid until disposal because the byte vector is never resized; the
// second argument is ignored.
void* lockHandle(HostHandle handle, uint8_t) {
    if (!handles.count(handle)) return nullptr;
    ++handle->locks;
    return handle->bytes.data();
}

void unlockHandle(HostHandle handle) {
    if (handles.count(handle) && handle->locks > 0) --handle->locks;
}

// No buffer is ever granted: the out-parameter is nulled and any request answers memFullErr.
HostResult allocateBuffer(int32_t, BufferID* buffer) {
    *buffer = nullptr;
    return memFullErr;
}

void* lockBuffer(BufferID, uint8_t) { return nullptr; }

void unlockBuffer(BufferID) {}
void freeBuffer(BufferID) {}
int32_t bufferSpace() { return 0; }

// The writer is deleted by closeWriteDescriptor.
PIWriteDescriptor openWriteDescriptor() { return new HostWriteDescriptor; }

// Packs the items as raw DescriptorItem bytes. An empty list gives a zero-size handle with nothing
// copied, and a failed allocation returns null.
HostHandle itemsHandle(const std::vector<DescriptorItem>& items) {
    HostHandle handle = newHandle(static_cast<int32_t>(items.size() * sizeof(DescriptorItem)));
    if (handle && !items.empty()) std::memcpy(handle->bytes.data(), items.data(), handle->bytes.size());
    return handle;
}

// Hands back a handle holding the written items, counts the descriptor and keeps its items on the
// host when inside a call, then frees the writer; noErr is answered whether or not the handle was
// allocated.
HostResult closeWriteDescriptor(PIWriteDescriptor writer, HostHandle* descriptor) {
    *descriptor = itemsHandle(writer->items);
    if (current) {
        ++current->descriptorsWritten;
        current->recorded = writer->items;
    }
    delete writer;
    return noErr;
}

// Integers are stored under typeInteger and enumerations under their own type; getInteger and
// getEnumerated tell the two apart by that type.
HostResult putInteger(PIWriteDescriptor writer, DescriptorKeyID key, int32_t value) {
    writer->items.push_back(DescriptorItem{key, typeInteger, value});
    return noErr;
}

HostResult putEnumerated(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorEnumTypeID type,
                         DescriptorEnumID value) {
    writer->items.push_back(DescriptorItem{key, type, static_cast<int32_t>(value)});
    return noErr;
}

HostResult putBoolean(PIWriteDescriptor writer, DescriptorKeyID key, uint8_t value) {
    writer->items.push_back(DescriptorItem{key, typeBoolean, value});
    return noErr;
}

// Opens only live handles; the key list is ignored, so every stored item comes back in stored
// order. Trailing bytes short of a whole item are dropped by the integer division.
PIReadDescriptor openReadDescriptor(HostHandle descriptor, const DescriptorKeyID*) {
    if (!handles.count(descriptor)) return nullptr;
    auto* reader = new HostReadDescriptor;
    reader->items.resize(descriptor->bytes.size() / sizeof(DescriptorItem));
    if (!reader->items.empty()) std::memcpy(reader->items.data(), descriptor->bytes.data(), descriptor->bytes.size());
    return reader;
}

HostResult closeReadDescriptor(PIReadDescriptor reader) {
    delete reader;
    return noErr;
}

// Advances to the next item and reports its key and type with flags 0; returning 0 once all items
// are read ends the plug-in's reading loop.
uint8_t getKey(PIReadDescriptor reader, DescriptorKeyID* key, DescriptorTypeID* type, int32_t* flags) {
    if (reader->next >= reader->items.size()) return 0;
    const DescriptorItem& item = reader->items[reader->next++];
    *key = item.key;
    *type = item.type;
    *flags = 0;
    return 1;
}

// Reads the item the last getKey returned and refuses anything not stored as an integer.
HostResult getInteger(PIReadDescriptor reader, int32_t* value) {
    const DescriptorItem& item = reader->items[reader->next - 1];
    if (item.type != typeInteger) return paramErr;
    *value = item.value;
    return noErr;
}

// Accepts every type except typeInteger, so an item stored by putBoolean would also read as an
// enumeration value.
HostResult getEnumerated(PIReadDescriptor reader, DescriptorEnumID* value) {
    const DescriptorItem& item = reader->items[reader->next - 1];
    if (item.type == typeInteger) return paramErr;
    *value = static_cast<DescriptorEnumID>(item.value);
    return noErr;
}

// Boolean reads answer paramErr, even for items putBoolean stored.
HostResult getBoolean(PIReadDescriptor, uint8_t*) { return paramErr; }

HandleProcs handleProcs{1, newHandle, disposeHandle, handleSize, setHandleSize, lockHandle, unlockHandle};
BufferProcs bufferProcs{1, allocateBuffer, lockBuffer, unlockBuffer, freeBuffer, bufferSpace};
WriteDescriptorProcs writeProcs{1, openWriteDescriptor, closeWriteDescriptor, putInteger, putEnumerated, putBoolean};
ReadDescriptorProcs readProcs{1,          openReadDescriptor, closeReadDescriptor, getKey,
                              getInteger, getEnumerated,      getBoolean};

}  // namespace

// Integers print as decimal text and any other type as the four characters of its value, so an
// enumeration shows its enumerator's code.
std::string describe(const DescriptorItem& item) {
    std::string text = hostapi::fourCharText(item.key) + "=";
    if (item.type == typeInteger) return text + std::to_string(item.value);
    return text + hostapi::fourCharText(static_cast<FourCharCode>(item.value));
}

// The library is opened once, on first use, and stays loaded; a failed open throws with dlerror's
// text, and dlsym's result is returned as it is.
FormatPluginEntry corvaneEntry() {
    static FormatPluginEntry entry = [] {
        std::string path = std::string(CORVANE_BINARY_DIR) + "/plugins/corvane.8bi";
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(dlerror());
        return reinterpret_cast<FormatPluginEntry>(dlsym(library, "ENTRYPOINT"));
    }();
    return entry;
}

// Writes `file` to a fresh temporary file that stays open as the record's data fork; an empty
// vector leaves an empty file for a save. mkstemp rewrites the X's in `name`, so path_ holds the
// real name, and spec_.name points into path_, which must not change afterwards.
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
    descriptorParameters_.readDescriptorProcs = &readProcs;
    record.descriptorParameters = &descriptorParameters_;
}

// Frees the plug-in's data block and any played descriptor through disposeHandle, which ignores 0
// and pointers that are not live handles, then closes and removes the temporary file.
TestHost::~TestHost() {
    disposeHandle(reinterpret_cast<HostHandle>(data));
    disposeHandle(descriptorParameters_.descriptor);
    ::close(descriptor_);
    ::unlink(path_.c_str());
}

int16_t TestHost::call(int16_t selector, int16_t preset) {
    // Each call resets the plane map to identity, undoing whatever the plug-in left in it.
    for (int16_t plane = 0; plane < kPlaneMapEntries; ++plane) record.planeMap[plane] = plane;
    int16_t result = preset;
    current = this;
    corvaneEntry()(selector, &record, &data, &result);
    current = nullptr;
    return result;
}

// Switches advanceState from collecting rows to serving them; the record gets only the shape,
// while the samples are copied into `document`.
void TestHost::setDocument(const Document& document) {
    this->document = document;
    writing = true;
    record.imageMode = document.mode;
    record.depth = document.depth;
    record.imageSize.h = document.width;
    record.imageSize.v = document.height;
    record.planes = static_cast<int16_t>(document.planes.size());
}

// Replaces any earlier played descriptor, so only the last play reaches the plug-in.
void TestHost::play(const std::vector<DescriptorItem>& items, int16_t playMode) {
    disposeHandle(descriptorParameters_.descriptor);
    descriptorParameters_.descriptor = itemsHandle(items);
    descriptorParameters_.playInfo = playMode;
}

// Takes ownership of `descriptor` and closes the temporary file's descriptor; the temporary path
// is still unlinked at destruction.
void TestHost::useFile(int descriptor) {
    ::close(descriptor_);
    descriptor_ = descriptor;
    record.dataFork = descriptor;
}

// Measures the file by seeking to its end, which leaves the position there, and reads it with
// pread from offset 0. An empty file, a failed seek or a short read give an empty vector.
std::vector<uint8_t> TestHost::fileBytes() const {
    std::vector<uint8_t> bytes;
    off_t size = ::lseek(descriptor_, 0, SEEK_END);
    if (size <= 0) return bytes;
    bytes.resize(static_cast<std::size_t>(size));
    if (::pread(descriptor_, bytes.data(), bytes.size(), 0) != size) bytes.clear();
    return bytes;
}

int16_t TestHost::save() {
    // Options, estimate and write prepare run in order, and the first nonzero result ends the save
    // before write start.
    const int16_t steps[] = {
        formatSelectorOptionsPrepare,   formatSelectorOptionsStart,    formatSelectorOptionsContinue,
        formatSelectorOptionsFinish,    formatSelectorEstimatePrepare, formatSelectorEstimateStart,
        formatSelectorEstimateContinue, formatSelectorEstimateFinish,  formatSelectorWritePrepare};
    for (int16_t step : steps) {
        if (int16_t result = call(step)) return result;
    }
    // Write continue runs only when write start succeeds.
    int16_t result = call(formatSelectorWriteStart);
    if (result == noErr) result = call(formatSelectorWriteContinue);
    // Write finish runs whatever write start answered.
    int16_t finished = call(formatSelectorWriteFinish);
    // A failure from start or continue takes precedence over finish's result.
    return result != noErr ? result : finished;
}

// The plug-in's data value is taken as a handle; -1 means it is 0 or not a live handle.
int TestHost::dataLocks() const {
    auto handle = reinterpret_cast<HostHandle>(data);
    return handles.count(handle) ? handle->locks : -1;
}

// Each invocation records the requested piece first, so pieces counts every call, including
// refused or cancelled ones.
HostResult TestHost::advanceState() {
    TestHost& host = *current;
    const FormatRecord& record = host.record;
    int call = static_cast<int>(host.pieces.size());
    host.pieces.push_back(
        Piece{record.theRect, record.loPlane, record.hiPlane, record.colBytes, record.rowBytes, record.planeBytes});
    // With cancelAtAdvance at 10, calls 0 to 9 proceed and the eleventh and all later ones answer
    // userCanceledErr before any data moves.
    if (host.cancelAtAdvance >= 0 && call >= host.cancelAtAdvance) return userCanceledErr;
    auto width = static_cast<std::size_t>(record.imageSize.h);
    if (host.writing) {
        const Document& document = host.document;
        // A write request must name one existing plane, one row inside the document and a buffer;
        // anything else answers paramErr.
        if (record.loPlane < 0 || static_cast<std::size_t>(record.loPlane) >= document.planes.size() ||
            record.hiPlane != record.loPlane || record.theRect.top < 0 || record.theRect.left < 0 ||
            record.theRect.bottom > document.height || record.theRect.right > document.width ||
            record.theRect.bottom != record.theRect.top + 1 || !record.data) {
            return paramErr;
        }
        auto* bytes = static_cast<uint8_t*>(record.data);
        // Sample x lands at (x - left) * colBytes in the buffer. With planeBytes 2 the 16-bit
        // value is copied in host byte order; otherwise only its low byte is stored.
        for (int32_t x = record.theRect.left; x < record.theRect.right; ++x) {
            uint16_t value = host.document.planes[static_cast<std::size_t>(
                record.loPlane)][static_cast<std::size_t>(record.theRect.top) * width + static_cast<std::size_t>(x)];
            uint8_t* sample = bytes + (x - record.theRect.left) * record.colBytes;
            if (record.planeBytes == 2) {
                std::memcpy(sample, &value, 2);
            } else {
                *sample = static_cast<uint8_t>(value);
            }
        }
        return noErr;
    }
    // When reading, the plane store is sized on the first delivery from the record's plane count
    // and image size, and keeps that size for later calls.
    if (host.planes.empty()) {
        host.planes.assign(static_cast<std::size_t>(record.planes),
                           std::vector<uint16_t>(width * static_cast<std::size_t>(record.imageSize.v)));
    }
    const auto* bytes = static_cast<const uint8_t*>(record.data);
    for (int32_t x = record.theRect.left; x < record.theRect.right; ++x) {
        const uint8_t* sample = bytes + (x - record.theRect.left) * record.colBytes;
        // Each sample starts as one byte and is overwritten with two bytes when planeBytes is 2.
        uint16_t value = *sample;
        if (record.planeBytes == 2) std::memcpy(&value, sample, 2);
        host.planes[static_cast<std::size_t>(record.loPlane)]
                   [static_cast<std::size_t>(record.theRect.top) * width + static_cast<std::size_t>(x)] = value;
    }
    return noErr;
}

// Keeps every progress report in call order.
void TestHost::progressProc(int32_t done, int32_t total) { current->progress.emplace_back(done, total); }

}  // namespace testhost
