#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace render
{
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // Empty when the instance loaded.
    juce::String error;
};

// Loads the bundle through JUCE's VST3 hosting, as a DAW would: the renderer
// hears exactly what users get, not a copy of the processor linked in. Without
// a bundle given, it takes the one installed beside this program, else the one
// of this build, else the first one in the usual VST3 folders.
LoadedPlugin loadPlugin(const std::optional<juce::File>& bundle, double sampleRate, int blockSize);
} // namespace render
