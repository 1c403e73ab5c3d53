#pragma once

#include <cmath>
#include <limits>

// std::exp that keeps its last argument and result. The stages work out their
// filter coefficients once per block from settings that seldom change between
// blocks, and at small block sizes the exponential is a good share of a
// block's work. The same argument gives the same result, so the samples do not
// change; a NaN never matches and is simply passed on each time.
class RememberedExponential
{
public:
    double operator()(double argument)
    {
        if (! (argument == lastArgument))
        {
            lastArgument = argument;
            lastResult = std::exp(argument);
        }
        return lastResult;
    }

private:
    double lastArgument = std::numeric_limits<double>::quiet_NaN();
    double lastResult = 0.0;
};
