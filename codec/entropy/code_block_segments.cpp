#include "entropy/code_block_segments.h"

namespace corvane {

SegmentStart segmentStartBefore(const CodeBlockStyle& style, uint32_t pass) {
    const bool raw = isRawPass(style, pass);
    if (style.terminateEachPass) return raw ? kStartRawSegment : kStartArithmeticSegment;
    if (pass == 0) return kStartArithmeticSegment;
    if (!style.bypass || pass < 10) return kContinueSegment;
    // A raw segment holds a significance pass and the refinement pass after it;
    // every cleanup pass from the thirteenth on opens an arithmetic segment.
    if (raw) return pass % 3 == 1 ? kStartRawSegment : kContinueSegment;
    return kStartArithmeticSegment;
}

uint32_t segmentsSpanned(const CodeBlockStyle& style, uint32_t passes) {
    uint32_t segments = 0;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        if (segmentStartBefore(style, pass) != kContinueSegment) ++segments;
    }
    return segments;
}

}  // namespace corvane
