#pragma once

#include <cmath>

// Quantiser rounding: nearest whole number, halves away from zero, exactly as
// std::round, which is an out-of-line library call on the per-sample path.
// Adding and removing 2^52 rounds a smaller magnitude to the nearest whole
// number with ties to even, and a tie that went down is then moved up. From
// 2^52 on every double is whole already, so nothing is added; infinities and
// NaN come through unchanged as well. Being free of branches (the comparison
// only picks a constant), it lets the compiler round several samples at once.
inline double roundHalfAwayFromZero(double value)
{
    const double magnitude = std::abs(value);
    const double shift = std::isless(magnitude, 0x1p52) ? 0x1p52 : 0.0;
    const double nearestEven = (magnitude + shift) - shift;
    const double awayFromZero = nearestEven + (nearestEven - magnitude == -0.5 ? 1.0 : 0.0);
    // copysign keeps the sign of results that round to zero, as std::round does.
    return std::copysign(awayFromZero, value);
}
