#pragma once

#include "PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// A processor as a host would hold it: created, given a layout, prepared, and
// then fed blocks.
namespace harness
{
std::unique_ptr<ZorlupFXAudioProcessor> makePrepared(double sampleRate, int blockSize, int numChannels = 2);

// Sets a parameter by its plain (0..100) value, as the host does, through the
// normalised value.
void setPlain(ZorlupFXAudioProcessor& processor, const char* id, float plainValue);
float getPlain(ZorlupFXAudioProcessor& processor, const char* id);

// All six at once, in the host's order, each the way setPlain sets it.
void setAll(ZorlupFXAudioProcessor& processor, const Parameters::Values& values);

void process(ZorlupFXAudioProcessor& processor, juce::AudioBuffer<float>& buffer);

// Deterministic white noise in [-amplitude, amplitude).
juce::AudioBuffer<float> noise(int numChannels, int numSamples, float amplitude = 0.5f, juce::int64 seed = 1);

juce::AudioBuffer<float> impulse(int numChannels, int numSamples, float height = 1.0f);

juce::AudioBuffer<float> silence(int numChannels, int numSamples);

// One channel's samples, for comparing whole runs with expected sequences.
std::vector<float> channelOf(const juce::AudioBuffer<float>& buffer, int channel);
} // namespace harness
