#pragma once

#include <cstdint>
#include <vector>

namespace vantrix {

// One point of an icon path as the label file stores it: the type byte (0 start, 1 line,
// 3 cubic Bezier; 0x80 closes the figure) and the position.
struct PathPoint {
    uint8_t type = 0;
    float x = 0;
    float y = 0;

    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

using PathPointList = std::vector<PathPoint>;

} // namespace vantrix
