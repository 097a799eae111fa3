// Advance state: copying the piece the format record describes between the
// plug-in's `data` and the document.
#pragma once

#include "document.h"
#include "hostapi/format_record.h"

namespace plughost {

// Reading: from the plug-in into the document. 16-bit samples run 0..`maximum`
// and are mapped onto the document's 0..32768.
HostResult copyIntoDocument(const FormatRecord& record, Document& document, uint32_t maximum);
// Writing: from the document into the plug-in's buffer, samples as the document holds them.
HostResult copyFromDocument(FormatRecord& record, const Document& document);

}  // namespace plughost
