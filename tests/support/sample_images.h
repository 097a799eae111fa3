// Source images for interoperability tests: the shared PNG samples and variants
// derived from them (grey, 12 and 16 bits, signed), written as PGX or PNM.
#pragma once

#include <string>
#include <vector>

#include "image_planes.h"

namespace testsupport {

// A PNG of 8-bit grey or RGB samples as planes.
std::vector<Plane> readPng(const std::string& path);

// PGX (one file per plane, named path_N.pgx when there are several) or binary
// PGM/PPM (all planes unsigned, of one depth up to 16 bits).
void writePgx(const std::string& path, const Plane& plane);
void writePnm(const std::string& path, const std::vector<Plane>& planes);

// The top-left `width` x `height` samples.
Plane crop(const Plane& plane, uint32_t width, uint32_t height);

std::string sharedImage(const std::string& file);

// Small sources derived from the shared samples, by name: "grey8" (camera,
// 301 x 219), "rgb8" (astronaut, 277 x 203), "grey12", "grey16" (the grey
// crop spread over 12 and 16 bits), "signed12" (the same, signed), "rgb12".
std::vector<Plane> derivedImage(const std::string& name);

// Peak signal-to-noise ratio of `decoded` against `source`, over all planes.
double psnr(const std::vector<Plane>& source, const std::vector<Plane>& decoded);

}  // namespace testsupport
