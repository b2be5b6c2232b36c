#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

namespace vantrix {

// Rounds half away from zero: 2.5 -> 3, -2.5 -> -3.
inline int RoundHalfAwayFromZero(double value) {
    return static_cast<int>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

// Truncates toward zero like a cast to int, but clamped to the int range (NaN gives 0):
// coordinates from a file can be any float.
inline int TruncateToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// number * numerator / denominator with a 64-bit intermediate, rounded half away from
// zero. Returns -1 when the denominator is 0 or the result does not fit in 32 bits.
inline int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
    if (denominator == 0)
        return -1;
    int64_t product = static_cast<int64_t>(number) * numerator;
    bool negative = (product < 0) != (denominator < 0);
    uint64_t absProduct = product < 0 ? 0 - static_cast<uint64_t>(product) : product;
    uint64_t absDenominator = denominator < 0
                                  ? 0 - static_cast<uint64_t>(static_cast<int64_t>(denominator))
                                  : static_cast<uint64_t>(denominator);
    uint64_t quotient = (absProduct + absDenominator / 2) / absDenominator;
    if (quotient > (negative ? 2147483648ull : 2147483647ull))
        return -1;
    return negative ? static_cast<int32_t>(0 - static_cast<int64_t>(quotient))
                    : static_cast<int32_t>(quotient);
}

} // namespace vantrix
