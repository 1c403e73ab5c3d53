#pragma once

#include "host/PluginHostFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string>

// The state of the built VST3 as a VST3 host stores and restores it.
namespace host
{
std::string asString(const juce::MemoryBlock& block);

// The component state split at the trailer that JUCE's VST3 client appends:
// a zero int64, a value tree, the tree's size as int64, "JUCEPrivateData".
struct SplitState
{
    juce::MemoryBlock processorBlob;
    juce::ValueTree privateData;
};

std::optional<SplitState> splitAtTrailer(const juce::MemoryBlock& state);
} // namespace host
