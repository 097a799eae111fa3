// The encoder properties every save sets, in the order the plug-in sets
// them, for a file and for the preview's rectangle alike.
#pragma once

#include "jp2_codec.h"

struct EncoderSetup {
    bool jp2File;
    JP2_Callback_Input input;
    void* inputContext;
    JP2_Callback_Output output;
    void* outputContext;
    int32_t width, height, bitDepth, colourSpace;
    bool lossy;
    uint32_t levels;
};

// Sets `property` for every tile and component.
JP2_Error SetForAll(JP2_Compress_Handle encoder, int32_t property, JP2_Property_Value value);

// The file format, the callbacks and their contexts, the size, the depth, the
// colour space, the filter and the levels.
JP2_Error ConfigureEncoder(JP2_Compress_Handle encoder, const EncoderSetup& setup);
