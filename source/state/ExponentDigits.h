#pragma once

#include <cstdint>

namespace StateGuard
{
// Follows, character by character, the exponents JUCE's number reader would
// add up. It sums an exponent's digits in an int without a bound, so more than
// nine significant digits overflow it; the parameter tree reads every "value"
// with it.
class ExponentDigits
{
public:
    bool admits(std::uint32_t character)
    {
        if (character == 'e' || character == 'E')
        {
            state = State::signOrDigits;
            significantDigits = 0;
        }
        else if (state == State::signOrDigits && (character == '+' || character == '-'))
            state = State::digits;
        else if (state != State::outside && character >= '0' && character <= '9')
        {
            state = State::digits;
            if (character != '0' || significantDigits > 0)
                ++significantDigits;
        }
        else
            state = State::outside;

        return significantDigits <= maxSignificantDigits;
    }

private:
    static constexpr int maxSignificantDigits = 9;

    enum class State
    {
        outside,
        signOrDigits,
        digits,
    };

    State state = State::outside;
    int significantDigits = 0;
};
} // namespace StateGuard
