// Which coding passes of a code-block start a new codeword segment, and which
// are read raw, on the decoding side.
#pragma once

#include <cstdint>

#include "entropy/code_block_layout.h"

namespace corvane {

enum SegmentStart : uint8_t {
    kContinueSegment,
    kStartArithmeticSegment,
    kStartRawSegment,
};

// Passes are numbered from 0 in coding order: pass 0 is the first cleanup
// pass, then significance propagation, refinement and cleanup repeat.
inline bool isCleanupPass(uint32_t pass) {
    return pass % 3 == 0;
}

// With the bypass style, the significance and refinement passes from the
// eleventh pass on carry raw bits.
inline bool isRawPass(const CodeBlockStyle& style, uint32_t pass) {
    return style.bypass && pass >= 10 && !isCleanupPass(pass);
}

SegmentStart segmentStartBefore(const CodeBlockStyle& style, uint32_t pass);

// Segments that the first `passes` passes span.
uint32_t segmentsSpanned(const CodeBlockStyle& style, uint32_t passes);

}  // namespace corvane
