// What a caller asks of a saver. Each saver reads the options of its own kind
// and keeps its defaults for any other.
#pragma once

#include "ovk/Utils/UManagedObject.h"

namespace ovk {

class ImageSaveOptions : public UManagedObject {
public:
    virtual ~ImageSaveOptions() = default;
};

}  // namespace ovk
