#include "core/markers/segment_handlers.h"

namespace corvane {

// A comment is checked for its registration value and otherwise skipped.
int readCommentSegment(HeaderReading* headers, const SegmentPlace* place) {
    if (place->length < 4) return JP2_ERROR_MALFORMED;
    uint32_t registration;
    int status = readU16(headers->reader, place->offset, &registration);
    if (status != JP2_OK) return status;
    return registration > 1 ? JP2_ERROR_MALFORMED : JP2_OK;
}

}  // namespace corvane
