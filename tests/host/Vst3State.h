#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string>

// The state of the built VST3 as a VST3 host stores and restores it.
namespace host
{
std::string asString(const juce::MemoryBlock& block);

// JUCE's hosting stores a VST3 plug-in's state as XML that carries, in base64,
// what the component itself wrote: that part is what every VST3 host keeps.
juce::MemoryBlock componentState(juce::AudioPluginInstance& instance);

// Hands the component the given bytes as its state, the way the host restores
// a project.
void restoreComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes);

// The component state split at the trailer that JUCE's VST3 client appends:
// a zero int64, a value tree, the tree's size as int64, "JUCEPrivateData".
struct SplitState
{
    juce::MemoryBlock processorBlob;
    juce::ValueTree privateData;
};

std::optional<SplitState> splitAtTrailer(const juce::MemoryBlock& state);
} // namespace host
