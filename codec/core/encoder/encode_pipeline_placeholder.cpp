// Stands in for the encoding pipeline until it is built; the pipeline's own
// encode_pipeline.cpp replaces this file.
#include "core/encoder/encode_pipeline.h"

namespace corvane {

int32_t encodeImage(EncoderInstance*) {
    return JP2_ERROR_UNSUPPORTED;
}

}  // namespace corvane
