#pragma once

#include <cstdint>

namespace StateGuard
{
// The character classes the state checks share, as JUCE's XML reader draws them.

inline bool isDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

inline bool isXmlWhitespace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The ASCII characters JUCE's reader takes as part of a name. Other letters
// count for it only in some locales, so names with them are refused: where a
// name stops must not depend on the host.
inline bool isNameCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || c == '-' || c == ':' || c == '.';
}

inline int hexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool isUnicodeScalarValue(std::uint64_t codePoint)
{
    return codePoint >= 1 && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}
} // namespace StateGuard
