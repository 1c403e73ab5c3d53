#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A factory preset: a name and one plain value (0..100) per parameter.
struct ZorlupPreset
{
    juce::String name;
    float melt = 0.0f;
    float grime = 0.0f;
    float abyss = 0.0f;
    float mix = 100.0f;
    float inputGain = 50.0f;
    float outputGain = 50.0f;
};

// The fixed list of factory presets, offered to hosts as programs and shown in
// the editor's preset bar in this order.
class PresetManager
{
public:
    PresetManager();

    std::vector<ZorlupPreset> presets;
};
