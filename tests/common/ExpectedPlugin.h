#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

// What hosts and saved projects rely on, written out here independently of
// the plug-in's own tables: a change there must show up as a failing test.
namespace expected
{
struct Parameter
{
    const char* id;
    const char* name;
    float defaultValue;
};

// Host order.
inline constexpr std::array<Parameter, 6> parameters { {
    { "melt", "Melt", 0.0f },
    { "grime", "Grime", 0.0f },
    { "abyss", "Abyss", 0.0f },
    { "mix", "Mix", 100.0f },
    { "inputGain", "Input Gain", 50.0f },
    { "outputGain", "Output Gain", 50.0f },
} };

inline juce::StringArray parameterNames()
{
    juce::StringArray names;
    for (const auto& parameter : parameters)
        names.add(parameter.name);
    return names;
}

// What a new instance's processor saves: the magic "VC2!", the text length 260
// as a little-endian 32-bit number, the text, and the zero byte, which here is
// the array's own terminator.
inline constexpr char freshStateBlob[] =
    "VC2!"
    "\x04\x01\x00\x00"
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>"
    "<PARAM id=\"abyss\" value=\"0.0\"/>"
    "<PARAM id=\"grime\" value=\"0.0\"/>"
    "<PARAM id=\"inputGain\" value=\"50.0\"/>"
    "<PARAM id=\"melt\" value=\"0.0\"/>"
    "<PARAM id=\"mix\" value=\"100.0\"/>"
    "<PARAM id=\"outputGain\" value=\"50.0\"/>"
    "</Parameters>";
inline constexpr std::size_t freshStateBlobSize = sizeof(freshStateBlob);
static_assert(freshStateBlobSize == 269);
} // namespace expected
