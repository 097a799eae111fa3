// Decoded images as planes of integers: read from reference files, or decoded
// through the codec's C interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Plane {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t precision = 0;
    bool isSigned = false;
    std::vector<int32_t> samples;
};

// A PGX file (one component) or a binary PGM/PPM file (one or three components).
std::vector<Plane> readReferenceImage(const std::string& path);

struct DecodeOptions {
    intptr_t reduce = 0;
    intptr_t zoom = 0;
    int byteOrder = -1;  // -1: the default
};

struct DecodeResult {
    int32_t startStatus = 0;
    int32_t imageStatus = 0;
    std::vector<Plane> planes;
    uint64_t segments = 0;
    bool segmentsInBounds = true;
};

DecodeResult decodeImage(const std::vector<uint8_t>& bytes, const DecodeOptions& options = {});

struct PlaneDifference {
    int64_t peak = 0;
    double meanSquared = 0;
};

PlaneDifference comparePlanes(const Plane& a, const Plane& b);

}  // namespace testsupport
