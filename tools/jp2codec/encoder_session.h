// An open encoder, ended when it goes out of scope.
#pragma once

#include <cstdint>
#include <string>

#include "jp2_codec.h"
#include "jp2codec/codec_failure.h"

namespace jp2codec {

class EncoderSession {
public:
    explicit EncoderSession(int32_t componentCount) {
        int32_t status = JP2_Compress_Start(&handle_, nullptr, nullptr, nullptr, nullptr, componentCount);
        if (status != JP2_OK) {
            end();
            throw CodecFailure("cannot start the encoder", status);
        }
    }
    ~EncoderSession() { end(); }
    EncoderSession(const EncoderSession&) = delete;
    EncoderSession& operator=(const EncoderSession&) = delete;

    JP2_Compress_Handle handle() const { return handle_; }

    // Sets a property for every tile and component, or for one component; a
    // refusal throws, naming `what` was being set.
    void set(int32_t property, JP2_Property_Value value, const std::string& what, int32_t component = -1) {
        int32_t status = JP2_Compress_SetProp(handle_, property, value, -1, component);
        if (status != JP2_OK) throw CodecFailure("cannot set " + what, status);
    }
    intptr_t property(int32_t property, int32_t component = -1) const {
        JP2_Property_Value value = 0;
        int32_t status = JP2_Compress_GetProp(handle_, property, &value, 0, component < 0 ? 0 : component);
        if (status != JP2_OK) throw CodecFailure("cannot read property " + std::to_string(property), status);
        return value;
    }
    // Flushes what the encoder still holds and releases it; its status.
    int32_t finish() {
        int32_t status = JP2_Compress_End(handle_);
        handle_ = nullptr;
        return status;
    }

private:
    void end() {
        if (handle_) JP2_Compress_End(handle_);
        handle_ = nullptr;
    }

    JP2_Compress_Handle handle_ = nullptr;
};

}  // namespace jp2codec
