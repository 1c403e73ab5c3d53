/*
 * Pointer-pair ranges, with end one past the last byte, and the comparisons used to match names
 * and values in state text.
 */
#pragma once

#include <cstddef>
#include <cstring>

namespace StateGuard
{
// A stretch of the state's bytes, as pointers into the blob.
struct ByteRange
{
    const unsigned char* begin;
    const unsigned char* end;
};

inline bool areEqual(ByteRange a, ByteRange b)
{
    const auto length = static_cast<std::size_t>(a.end - a.begin);
    // The lengths are compared first, so memcmp never reads past the shorter range.
    return length == static_cast<std::size_t>(b.end - b.begin) && std::memcmp(a.begin, b.begin, length) == 0;
}

inline bool hasPrefix(ByteRange name, const char* prefix)
{
    const auto length = std::strlen(prefix);
    // The length check comes before memcmp, so a name shorter than the prefix is never read beyond
    // its end.
    return static_cast<std::size_t>(name.end - name.begin) >= length && std::memcmp(name.begin, prefix, length) == 0;
}

inline bool isNamed(ByteRange name, const char* expected)
{
    // An exact match needs both the prefix and an equal length, so "values" fails against "value".
    return hasPrefix(name, expected) && static_cast<std::size_t>(name.end - name.begin) == std::strlen(expected);
}
} // namespace StateGuard
