#pragma once

#include "ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>

// The six parameters, written once: everything that creates, lists, reads or
// writes them (the processor, presets, the renderer, tests, tools) goes
// through this table.
namespace Parameters
{
struct Definition
{
    const char* id;
    const char* name;
    float defaultValue;
};

// Host order: hosts number and list the parameters in this order, and presets
// store their values in it.
inline constexpr std::array<Definition, 6> table { {
    { ParameterIDs::melt, "Melt", 0.0f },
    { ParameterIDs::grime, "Grime", 0.0f },
    { ParameterIDs::abyss, "Abyss", 0.0f },
    { ParameterIDs::mix, "Mix", 100.0f },
    { ParameterIDs::inputGain, "Input Gain", 50.0f },
    { ParameterIDs::outputGain, "Output Gain", 50.0f },
} };

inline constexpr std::size_t count = table.size();

// Every parameter shares one plain scale, so the normalised value a host sees
// is the plain value divided by 100.
inline constexpr float minimumValue = 0.0f;
inline constexpr float maximumValue = 100.0f;
inline constexpr float step = 0.1f;

juce::NormalisableRange<float> plainRange();

// Plain values of all six, one per parameter.
struct Values
{
    float melt = table[0].defaultValue;
    float grime = table[1].defaultValue;
    float abyss = table[2].defaultValue;
    float mix = table[3].defaultValue;
    float inputGain = table[4].defaultValue;
    float outputGain = table[5].defaultValue;

    std::array<float, count> inTableOrder() const { return { melt, grime, abyss, mix, inputGain, outputGain }; }
};

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Writes the values one after another in table order, each announced to the
// host as if it had been automated, without a gesture.
void setAllNotifyingHost(juce::AudioProcessorValueTreeState& state, const Values& values);

// The framework's atomics behind the six values, looked up once so that the
// audio thread never searches parameters by string.
class RawValues
{
public:
    explicit RawValues(juce::AudioProcessorValueTreeState& state);

    // One atomic load per parameter, in table order.
    Values load() const;

private:
    std::array<std::atomic<float>*, count> atomics;
};
} // namespace Parameters
