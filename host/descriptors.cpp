/*
 * Serves a plug-in's scripting descriptor calls. Readers walk items unpacked from a handle one key
 * at a time. Writers collect items until closing packs them into a new handle. Each reader and
 * writer handed out is kept in a set, so every call first checks that the pointer is still open;
 * any other pointer gets paramErr, 0 or null. Handles hold the items as raw bytes, one
 * DescriptorItem after another. The value getters read the item that the last getKey returned, so
 * getKey must come first.
 */
#include "descriptors.h"

#include <cstring>
#include <memory>
#include <set>

#include "host_blocks.h"

struct HostReadDescriptor {
    std::vector<plughost::DescriptorItem> items;
    std::size_t next = 0;
};

struct HostWriteDescriptor {
    std::vector<plughost::DescriptorItem> items;
};

namespace plughost {
namespace {

constexpr std::size_t kItemBytes = sizeof(DescriptorItem);

std::set<HostReadDescriptor*>& readers() {
    static std::set<HostReadDescriptor*> open;
    return open;
}

std::set<HostWriteDescriptor*>& writers() {
    static std::set<HostWriteDescriptor*> open;
    return open;
}

HostReadDescriptor* liveReader(PIReadDescriptor reader) {
    return reader && readers().count(reader) ? reader : nullptr;
}

HostWriteDescriptor* liveWriter(PIWriteDescriptor writer) {
    return writer && writers().count(writer) ? writer : nullptr;
}

// next is one past the item getKey last returned. A next of 0 means no key has been read yet, so
// there is no current item.
const DescriptorItem* current(PIReadDescriptor reader) {
    HostReadDescriptor* found = liveReader(reader);
    if (!found || found->next == 0 || found->next > found->items.size()) return nullptr;
    return &found->items[found->next - 1];
}

// The key list argument is ignored. The items are unpacked at open, so later changes to the handle
// are not seen by this reader.
PIReadDescriptor openRead(HostHandle descriptor, const DescriptorKeyID*) {
    if (!liveHandle(descriptor)) return nullptr;
    auto reader = std::make_unique<HostReadDescriptor>();
    reader->items = descriptorItems(descriptor);
    readers().insert(reader.get());
    return reader.release();
}

// The reader leaves the set before it is deleted, so a second close of the same pointer gets
// paramErr.
HostResult closeRead(PIReadDescriptor reader) {
    HostReadDescriptor* found = liveReader(reader);
    if (!found) return paramErr;
    readers().erase(found);
    delete found;
    return noErr;
}

uint8_t getKey(PIReadDescriptor reader, DescriptorKeyID* key, DescriptorTypeID* type, int32_t* flags) {
    HostReadDescriptor* found = liveReader(reader);
    // Once the items run out, next stays where it is, and the getters keep reading the last item.
    if (!found || found->next >= found->items.size()) return 0;
    const DescriptorItem& item = found->items[found->next++];
    if (key) *key = item.key;
    if (type) *type = item.type;
    if (flags) *flags = 0;
    return 1;
}

HostResult getInteger(PIReadDescriptor reader, int32_t* value) {
    const DescriptorItem* item = current(reader);
    if (!item || !value || item->type != typeInteger) return paramErr;
    *value = item->integer;
    return noErr;
}

HostResult getEnumerated(PIReadDescriptor reader, DescriptorEnumID* value) {
    const DescriptorItem* item = current(reader);
    // Enumerations carry their own type codes, so any type except integer and boolean is accepted.
    if (!item || !value || item->type == typeInteger || item->type == typeBoolean) return paramErr;
    *value = static_cast<DescriptorEnumID>(item->integer);
    return noErr;
}

HostResult getBoolean(PIReadDescriptor reader, uint8_t* value) {
    const DescriptorItem* item = current(reader);
    if (!item || !value || item->type != typeBoolean) return paramErr;
    *value = item->integer != 0;
    return noErr;
}

PIWriteDescriptor openWrite() {
    auto writer = std::make_unique<HostWriteDescriptor>();
    writers().insert(writer.get());
    return writer.release();
}

HostResult closeWrite(PIWriteDescriptor writer, HostHandle* descriptor) {
    HostWriteDescriptor* found = liveWriter(writer);
    if (!found) return paramErr;
    // A handle is made only when the caller gives somewhere to put it. The writer is closed either
    // way.
    if (descriptor) *descriptor = descriptorHandle(found->items);
    writers().erase(found);
    delete found;
    return noErr;
}

HostResult put(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorTypeID type, int32_t value) {
    HostWriteDescriptor* found = liveWriter(writer);
    if (!found) return paramErr;
    found->items.push_back(DescriptorItem{key, type, value});
    return noErr;
}

HostResult putInteger(PIWriteDescriptor writer, DescriptorKeyID key, int32_t value) {
    return put(writer, key, typeInteger, value);
}

HostResult putEnumerated(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorEnumTypeID type,
                         DescriptorEnumID value) {
    return put(writer, key, type, static_cast<int32_t>(value));
}

HostResult putBoolean(PIWriteDescriptor writer, DescriptorKeyID key, uint8_t value) {
    return put(writer, key, typeBoolean, value ? 1 : 0);
}

}  // namespace

HostHandle descriptorHandle(const std::vector<DescriptorItem>& items) {
    std::vector<uint8_t> bytes(items.size() * kItemBytes);
    if (!items.empty()) std::memcpy(bytes.data(), items.data(), bytes.size());
    return newHandle(bytes);
}

std::vector<DescriptorItem> descriptorItems(HostHandle handle) {
    HostHandleBlock* block = liveHandle(handle);
    if (!block) return {};
    // Trailing bytes too few for a whole item are dropped. A dead handle gives no items.
    std::vector<DescriptorItem> items(block->bytes.size() / kItemBytes);
    if (!items.empty()) std::memcpy(items.data(), block->bytes.data(), items.size() * kItemBytes);
    return items;
}

ReadDescriptorProcs* readDescriptorProcs() {
    // The tables are static, so the pointers handed to plug-ins stay valid for the life of the
    // process.
    static ReadDescriptorProcs procs{1, openRead, closeRead, getKey, getInteger, getEnumerated, getBoolean};
    return &procs;
}

WriteDescriptorProcs* writeDescriptorProcs() {
    static WriteDescriptorProcs procs{1, openWrite, closeWrite, putInteger, putEnumerated, putBoolean};
    return &procs;
}

}  // namespace plughost
