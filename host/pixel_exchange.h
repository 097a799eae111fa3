// Advance state: copying the piece the format record describes between the
// plug-in's `data` and the document, row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "document.h"
#include "hostapi/format_record.h"

namespace plughost {

// Reading: from the plug-in into the document, samples as the plug-in delivers them.
HostResult copyIntoDocument(const FormatRecord& record, Document& document);
// Writing: from the document into the plug-in's buffer, each stored value
// shown as `editorValues` says (see editorValues(); empty: as stored).
HostResult copyFromDocument(FormatRecord& record, const Document& document, const std::vector<uint16_t>& editorValues);

}  // namespace plughost
