#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{
// The plug-in's parameter IDs, in the plug-in's order.
const juce::StringArray& parameterIds();

// "melt, grime, ..." for error messages.
juce::String listParameterIds();

// A VST3 host knows each parameter by a number derived from its ID, the same
// number saved projects store, so that is what the hosted parameter is matched
// by: display names are for people and may change.
juce::AudioProcessorParameter* findHostedParameter(juce::AudioPluginInstance& instance, const juce::String& id);
} // namespace render
