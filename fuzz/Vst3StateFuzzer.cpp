// Feeds arbitrary bytes to the built VST3 component's setState, the way a host
// hands back a stored project: through JUCE's hosting, which passes them on as
// the component's state stream (and tells the edit controller). This drives
// the plug-in client's own handling of the stream and its trailer as well as
// our restore, the client's trailer with its private value tree included. A
// state the plug-in then saves must load again unchanged.

#include "FuzzTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>


namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, ZORLUP_VST3_BUNDLE);
    require(! found.isEmpty(), "no plug-in in the VST3 bundle");

    juce::String error;
    auto instance = format.createInstanceFromDescription(*found.getFirst(), 48000.0, 512, error);
    require(instance != nullptr, "the VST3 bundle could not be instantiated");
    return instance;
}

juce::AudioPluginInstance& plugin()
{
    static auto* instance = loadBundle().release();
    return *instance;
}

// The hosting layer keeps each VST3 interface's state as base-64 text in an
// XML document of its own; the component's part is what it streams to setState.
juce::MemoryBlock hostStateWithComponentState(const void* data, std::size_t size)
{
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(juce::MemoryBlock(data, size).toBase64Encoding());

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(state, blob);
    return blob;
}

juce::MemoryBlock saveState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock blob;
    instance.getStateInformation(blob);
    return blob;
}

void restoreState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& blob)
{
    instance.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

bool parametersAreFiniteAndInRange(juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
    {
        const float value = parameter->getValue();
        if (! std::isfinite(value) || value < 0.0f || value > 1.0f)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Hosting needs JUCE's message manager; it lives until the process ends.
    static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(juceRuntime);
    plugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2))
        return -1;

    auto& instance = plugin();
    restoreState(instance, hostStateWithComponentState(data, size));
    require(parametersAreFiniteAndInRange(instance), "a parameter is not finite or out of range");

    const auto saved = saveState(instance);
    restoreState(instance, saved);
    require(saveState(instance) == saved, "the saved state does not restore to the same state");
    return 0;
}
