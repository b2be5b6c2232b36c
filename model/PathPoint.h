#pragma once

#include <QPainterPath>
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

enum PathPointType : uint8_t {
    kPathPointStart = 0x00,
    kPathPointLine = 0x01,
    kPathPointBezier = 0x03,
    kPathPointTypeMask = 0x07,
    kPathPointDashMode = 0x10,
    kPathPointMarker = 0x20,
    kPathPointCloseSubpath = 0x80,
};

// The points as a QPainterPath (odd-even fill): a start point opens a figure, Bezier points
// come in threes (an incomplete tail is drawn as lines), the close bit closes the figure.
QPainterPath BuildPainterPath(const PathPointList& points);

} // namespace vantrix
