#pragma once

#include "model/DElement.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vantrix {

// A float view quantity to whole pixels or units: half away from zero, saturated to int32
// (infinities to the ends, NaN to 0) so a degenerate view never puts garbage into ints.
inline int RoundToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (std::isinf(v))
        return v > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    return SaturateToInt32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

} // namespace vantrix
