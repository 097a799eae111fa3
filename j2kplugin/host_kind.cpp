#include "host_kind.h"

// Tells hosts apart by the four-character signature in the record, with kHostOther for any
// signature not listed.
HostKind HostKindOf(const FormatRecord* record) {
    if (record->hostSig == HOST_FOUR_CHAR_CODE('8', 'B', 'I', 'M')) return kHostPhotoshop;
    if (record->hostSig == HOST_FOUR_CHAR_CODE('P', 'S', 'P', 'I')) return kHostPspi;
    return kHostOther;
}
