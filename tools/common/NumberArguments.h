#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

// Reading numbers from the command line, shared by the tools. Strict: the
// whole text must be the number, so "12abc" or "" is refused rather than read
// as 12 or 0.
namespace toolArguments
{
inline std::optional<double> parseNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || trimmed != text)
        return std::nullopt;

    const char* begin = text.toRawUTF8();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (errno != 0 || end == begin || *end != '\0' || ! std::isfinite(value))
        return std::nullopt;
    return value;
}

// Decimal digits only, no sign, within [minimum, maximum].
inline std::optional<int> parseWholeNumber(const juce::String& text, int minimum, int maximum)
{
    if (text.isEmpty() || ! text.containsOnly("0123456789") || text.length() > 9)
        return std::nullopt;
    const auto value = text.getIntValue();
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

// Relative paths are taken from the working directory, as a shell user expects.
inline juce::File resolvePath(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}
} // namespace toolArguments
