// Feeds arbitrary bytes to the processor's state restore and checks what a
// host relies on: a blob the guard refuses changes nothing, every parameter
// stays finite and in range, and whatever is then saved restores to exactly
// the same state.

#include "FuzzTarget.h"

#include "PluginProcessor.h"
#include "parameters/ParameterTable.h"
#include "state/StateGuard.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <limits>


namespace
{
juce::MemoryBlock saveState(ZorlupFXAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    return blob;
}

bool parametersAreFiniteAndInRange(ZorlupFXAudioProcessor& processor)
{
    for (const auto& definition : Parameters::table)
    {
        const float value = processor.parameters.getRawParameterValue(definition.id)->load();
        if (! std::isfinite(value) || value < 0.0f || value > 100.0f)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Processors need JUCE's message manager; it lives until the process ends.
    static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(juceRuntime);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return -1;

    ZorlupFXAudioProcessor processor;
    const auto before = saveState(processor);

    processor.setStateInformation(data, static_cast<int>(size));
    const auto after = saveState(processor);

    if (! StateGuard::isSafeToParse(data, static_cast<int>(size)))
        require(after == before, "a refused blob changed the state");

    require(parametersAreFiniteAndInRange(processor), "a parameter is not finite or out of range");
    require(StateGuard::isSafeToParse(after.getData(), static_cast<int>(after.getSize())),
            "the saved state would be refused on reload");

    ZorlupFXAudioProcessor reloaded;
    reloaded.setStateInformation(after.getData(), static_cast<int>(after.getSize()));
    require(saveState(reloaded) == after, "the saved state does not restore to the same state");
    return 0;
}
