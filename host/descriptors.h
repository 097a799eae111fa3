// Scripting descriptors: the host's record of one step's typed keys, kept in
// a handle as the plug-in reads and writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "hostapi/descriptors.h"

namespace plughost {

struct DescriptorItem {
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;  // typeInteger, typeBoolean, or an enumeration's type
    int32_t integer = 0;        // the integer, the boolean (0 or 1), or the enumeration's value code
};

HostHandle descriptorHandle(const std::vector<DescriptorItem>& items);
std::vector<DescriptorItem> descriptorItems(HostHandle handle);

ReadDescriptorProcs* readDescriptorProcs();
WriteDescriptorProcs* writeDescriptorProcs();

}  // namespace plughost
