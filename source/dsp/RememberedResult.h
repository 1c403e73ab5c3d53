#pragma once

#include <cmath>
#include <limits>

// A function of one value that keeps its last argument and result. The chain
// works out its gains and the stages their coefficients once per block, from
// settings that seldom change between blocks, and at small block sizes those
// library calls are a good share of a block's work. The same argument gives
// the same result, so the samples do not change; a NaN never matches and is
// simply passed on each time.
template <typename Result, typename Argument, Result (*function)(Argument)>
class RememberedResult
{
public:
    Result operator()(Argument argument)
    {
        if (! (argument == lastArgument))
        {
            lastArgument = argument;
            lastResult = function(argument);
        }
        return lastResult;
    }

private:
    Argument lastArgument = std::numeric_limits<Argument>::quiet_NaN();
    Result lastResult {};
};

inline double exponential(double argument) { return std::exp(argument); }

using RememberedExponential = RememberedResult<double, double, exponential>;
