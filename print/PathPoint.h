#pragma once

#include <cstdint>

namespace vantrix {

// One point of a vector icon as stored: the low byte of `type` is the path point type
// (0 start, 1 line, 3 cubic Bezier; 0x80 closes the figure).
struct PathPoint {
    int32_t type = 0;
    float x = 0;
    float y = 0;
};
static_assert(sizeof(PathPoint) == 12);

} // namespace vantrix
