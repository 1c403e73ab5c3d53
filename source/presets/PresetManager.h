#pragma once

#include "parameters/ParameterTable.h"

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

    Parameters::Values values() const { return { melt, grime, abyss, mix, inputGain, outputGain }; }
};

// The fixed list of factory presets, offered to hosts as programs and shown in
// the editor's preset bar in this order.
class PresetManager
{
public:
    PresetManager();

    // Hosts may ask for any index: out-of-range ones mean the nearest preset.
    int clampIndex(int index) const;

    // Writes the preset's six values into the parameters, announced to the
    // host one after another.
    void apply(int index, juce::AudioProcessorValueTreeState& parameters) const;

    std::vector<ZorlupPreset> presets;
};
