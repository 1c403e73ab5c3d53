#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace render
{
juce::StringArray presetNames(juce::AudioPluginInstance& instance);

// Selects a factory preset by index or by name, ignoring case, on a prepared
// instance. Returns an error listing the valid presets, empty on success.
juce::String applyPreset(juce::AudioPluginInstance& instance, const juce::String& nameOrIndex);

// Returns an error naming a parameter the plug-in does not have, empty on success.
juce::String applySettings(juce::AudioPluginInstance& instance, const std::vector<ParameterSetting>& settings);

// Sets matching mono or stereo buses and prepares for playback. Returns an
// error when the plug-in refuses the layout, empty on success.
juce::String prepareForRendering(juce::AudioPluginInstance& instance, int numChannels, double sampleRate,
                                 int blockSize);

// Receives each block before (dry) and after (wet) the plug-in; returning false
// stops the render.
using BlockConsumer = std::function<bool(const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& wet)>;

// Pulls totalSamples from the source in blocks of at most blockSize and runs
// them through the prepared instance. Returns false when the consumer stopped it.
bool renderOffline(juce::AudioPluginInstance& instance, juce::AudioSource& source, int numChannels,
                   juce::int64 totalSamples, int blockSize, const BlockConsumer& consume);
} // namespace render
