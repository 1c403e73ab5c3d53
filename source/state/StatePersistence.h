#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The saved state: the parameter tree as XML in the framework's binary frame.
// Only the parameter values travel; programs, stage state and the editor are
// not saved.
namespace StatePersistence
{
void save(juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination);

// An unusable blob (damaged, hostile, or some other document) is ignored and
// leaves every parameter as it was.
void restore(juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes);
} // namespace StatePersistence
