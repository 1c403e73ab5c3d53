/*
 * Checks a binary-block value against what its decoder will do. It reads the decimal byte count,
 * requires a dot, checks every following character against the alphabet, and then compares the
 * character count with the count the stated bytes need.
 */
#include "BinaryBlockCheck.h"

#include "StateGuard.h"
#include "XmlCharacters.h"

#include <cstdint>

namespace StateGuard
{
namespace
{
// The alphabet of JUCE's own base-64 variant.
bool isBinaryBlockCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+';
}
} // namespace

bool isBinaryBlock(ByteRange value)
{
    const auto* p = value.begin;
    std::uint64_t statedBytes = 0;
    for (; p < value.end && isDecimalDigit(*p); ++p)
    {
        statedBytes = statedBytes * 10 + static_cast<std::uint64_t>(*p - '0');
        // Stops before the count can overflow, since a stated size above the text limit can never
        // be genuine.
        if (statedBytes > Limits::maxTextBytes)
            return false;
    }

    // Rejects a value with no digits, one that ends right after its digits, or one whose digits
    // are not followed by a dot.
    if (p == value.begin || p == value.end || *p++ != '.')
        return false;

    const auto* characters = p;
    for (; p < value.end; ++p)
        if (! isBinaryBlockCharacter(*p))
            return false;

    // Six bits per character, rounded up: 4 bytes need (32 + 5) / 6 = 6 characters.
    return (statedBytes * 8 + 5) / 6 == static_cast<std::uint64_t>(value.end - characters);
}
} // namespace StateGuard
