// The tile-component shapes the wavelet tests run through: every small size
// and origin parity, and larger planes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvane {
namespace {

// Grid origins far from zero, so that only the offsets below decide parities.
constexpr uint64_t kFarOrigin = 1u << 20;

struct Shape {
    uint32_t width, height;
    uint32_t x0, y0;
    uint32_t levels;
};

std::string describe(const Shape& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + " at (" + std::to_string(s.x0) + ", " +
           std::to_string(s.y0) + "), " + std::to_string(s.levels) + " levels";
}

// Every size from 1 to 9 in each direction, every level count up to one past
// the largest that leaves a sample at the coarsest level, and every offset of
// the origin modulo 2^levels in each direction, so that each level sees both
// parities. Up to three levels every pair of offsets is tried; beyond, each
// horizontal offset meets two vertical ones spread over the range.
template <typename Check>
void forEverySmallShape(Check check) {
    for (uint32_t levels = 0; levels <= 5; ++levels) {
        const uint32_t offsets = 1u << levels;
        std::vector<std::pair<uint32_t, uint32_t>> origins;
        for (uint32_t ox = 0; ox < offsets; ++ox) {
            if (levels <= 3) {
                for (uint32_t oy = 0; oy < offsets; ++oy) origins.emplace_back(ox, oy);
            } else {
                origins.emplace_back(ox, (5 * ox + 1) % offsets);
                origins.emplace_back(ox, (11 * ox + 6) % offsets);
            }
        }
        for (uint32_t width = 1; width <= 9; ++width) {
            for (uint32_t height = 1; height <= 9; ++height) {
                for (const auto& origin : origins) {
                    check(Shape{width, height, static_cast<uint32_t>(kFarOrigin + origin.first),
                                static_cast<uint32_t>(3 * kFarOrigin + origin.second), levels});
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

// Larger planes, where each level streams through its middle rows and the
// coarser levels are spread out in the plane.
const Shape kLargerShapes[] = {
    {64, 48, 0, 0, 3},      {130, 67, 5, 11, 4},     {67, 130, 1, 0, 6},   {33, 200, 7, 3, 5},
    {200, 17, 2, 9, 2},     {31, 31, 31, 31, 5},     {1, 75, 0, 3, 4},     {75, 1, 3, 0, 4},
    {40, 40, 4294967000u, 4294967100u, 5},           {97, 101, 12, 1, 1}, {16, 16, 0, 0, 40},
};

}  // namespace
}  // namespace corvane
