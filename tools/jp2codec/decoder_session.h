// An open decoder over a file, ended when it goes out of scope.
#pragma once

#include <cstdint>
#include <string>

#include "jp2_codec.h"
#include "jp2codec/codec_failure.h"
#include "jp2codec/file_source.h"

namespace jp2codec {

// Owns the decode handle and the FileSource it reads from. Copying is deleted so that one object
// alone ends the handle.
class DecoderSession {
public:
    explicit DecoderSession(const std::string& path) : source_(path) {
        // source_ is declared before handle_ and is constructed before this body runs, so
        // FileSource::read is given a live source.
        int32_t status = JP2_Decompress_Start(&handle_, nullptr, nullptr, nullptr, nullptr, FileSource::read, &source_);
        if (status != JP2_OK) {
            // A destructor does not run when its constructor throws, so the handle is ended here
            // before the throw.
            end();
            throw CodecFailure("cannot open " + path, status);
        }
    }
    // This body runs before source_ is destroyed, so the handle is ended while the source it reads
    // from still exists.
    ~DecoderSession() { end(); }
    DecoderSession(const DecoderSession&) = delete;
    DecoderSession& operator=(const DecoderSession&) = delete;

    JP2_Decompress_Handle handle() const { return handle_; }

    // A property's value; a failing query throws.
    intptr_t property(int32_t id, int32_t tile = -1, int32_t component = -1) const {
        JP2_Property_Value value = 0;
        int32_t status = JP2_Decompress_GetProp(handle_, id, &value, tile, component);
        // The message shows the property id as a number. A tile or component of -1, the default,
        // is passed to the codec as given.
        if (status != JP2_OK) throw CodecFailure("cannot read property " + std::to_string(id), status);
        return value;
    }

private:
    void end() {
        if (handle_) JP2_Decompress_End(handle_);
        handle_ = nullptr;
    }

    FileSource source_;
    JP2_Decompress_Handle handle_ = nullptr;
};

}  // namespace jp2codec
