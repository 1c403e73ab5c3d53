#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built bundles through JUCE's plug-in hosting, exactly as a DAW
// would: scan the file, read the description, instantiate.
namespace host
{
juce::File vst3Bundle();
juce::File lv2Bundle();

juce::PluginDescription describeVst3();

std::unique_ptr<juce::AudioPluginInstance> loadVst3(double sampleRate = 44100.0, int blockSize = 512);
std::unique_ptr<juce::AudioPluginInstance> loadLv2(double sampleRate = 44100.0, int blockSize = 512);

// The hosted parameter with the given display name, or nullptr.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance, const juce::String& name);

// Sets a hosted parameter from a plain 0..100 value and lets the plug-in see
// it, as automation arriving before the next block would.
void setPlain(juce::AudioPluginInstance& instance, const juce::String& name, float plainValue);

// The bytes a VST3 host keeps as the component's state, and handing such bytes
// back to the component the way a host restores a project.
juce::MemoryBlock componentState(juce::AudioPluginInstance& instance);
void restoreComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes);

// Prepares the instance for the given layout and processes one block in place.
void prepare(juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int numChannels = 2);
void process(juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer);

// The same noise for every format: full scale 0.8, one seed.
juce::AudioBuffer<float> noise(int numChannels, int numSamples);

// Runs the input through the instance in blocks, as a host would, and
// returns everything it gave back.
juce::AudioBuffer<float> render(juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, int blockSize);

// Bit for bit, naming the first sample that differs.
::testing::AssertionResult sameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Processes one block of a stereo sine and expects every sample back finite.
void expectFiniteOutput(juce::AudioPluginInstance& instance, int blockSize);
} // namespace host
