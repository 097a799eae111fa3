/*
 * Writes one loader message to the error sink as a single Begin/End group, with the stream name
 * placed between its two texts.
 */
#include "ResourceLoader/Image/LoaderMessages.h"

#include "ovk/Utils/String.h"
#include "ovk/Utils/SystemServices.h"

namespace ovk {

void ReportMessage(const String& streamName, const LoaderMessage& text) {
    MessageSink& sink = SystemServices::Get().GetErrorSink();
    sink.Begin();
    sink.Write(String(text.first));
    sink.Write(streamName);
    sink.Write(String(text.second));
    sink.End();
}

}  // namespace ovk
