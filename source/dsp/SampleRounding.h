#pragma once

#include "StereoLanes.h"

#include <cmath>
#include <cstdint>

// Quantiser rounding: nearest whole number, halves away from zero, exactly as
// std::round, which is an out-of-line library call on the per-sample path.
// There are two forms with the same results, one for each shape of loop, and
// the second also rounds the two lanes of a pair at once.

// For loops the compiler turns into vector code: free of branches (the
// comparisons only pick constants). Adding and removing 2^52 rounds a smaller
// magnitude to the nearest whole number with ties to even, and a tie that went
// down is then moved up. From 2^52 on every double is whole already, so
// nothing is added; infinities and NaN come through unchanged as well.
inline double roundHalfAwayFromZeroWithoutBranches(double value)
{
    const double magnitude = std::abs(value);
    const double shift = std::isless(magnitude, 0x1p52) ? 0x1p52 : 0.0;
    const double nearestEven = (magnitude + shift) - shift;
    const double awayFromZero = nearestEven + (nearestEven - magnitude == -0.5 ? 1.0 : 0.0);
    // copysign keeps the sign of results that round to zero, as std::round does.
    return std::copysign(awayFromZero, value);
}

// For values rounded one at a time, where the chain of dependent operations
// sets the pace. The largest double below one half, added to the magnitude,
// carries it past the next whole number exactly when its fraction is one half
// or more (the sum rounds up to that whole number at worst), so truncating the
// sum rounds the magnitude. Below 2^30 the sum fits an int, whose conversions
// are single instructions; the rare larger magnitude takes the other form.
inline double roundHalfAwayFromZero(double value)
{
    const double magnitude = std::abs(value);
    if (! (magnitude < 0x1p30))
        return roundHalfAwayFromZeroWithoutBranches(value);

    const auto whole = static_cast<std::int32_t>(magnitude + 0x1.fffffffffffffp-2);
    return std::copysign(static_cast<double>(whole), value);
}

// Both lanes by the int conversion, which for a pair is one instruction too.
inline StereoLanes::DoublePair roundHalfAwayFromZero(StereoLanes::DoublePair value)
{
    using namespace StereoLanes;

    const DoublePair magnitude = magnitudeOf(value);
    if (! (magnitude[0] < 0x1p30 && magnitude[1] < 0x1p30))
        return DoublePair { roundHalfAwayFromZero(value[0]), roundHalfAwayFromZero(value[1]) };

    const auto whole = __builtin_convertvector(magnitude + 0x1.fffffffffffffp-2, Int32Pair);
    return withSignOf(__builtin_convertvector(whole, DoublePair), value);
}
