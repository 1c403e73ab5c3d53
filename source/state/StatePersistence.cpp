/*
 * Saves the parameter tree as framed XML, and restores it only from blobs that the state guard
 * passes first.
 */
#include "StatePersistence.h"

#include "StateGuard.h"

namespace StatePersistence
{
void save(juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination)
{
    const auto state = parameters.copyState();
    const auto xml = state.createXml();
    juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

void restore(juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
{
    // The guard runs before getXmlFromBinary because the framework's reader is what a hostile text
    // would hang or crash.
    if (! StateGuard::isSafeToParse(data, sizeInBytes))
        return;

    const auto xml = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName(parameters.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml(*xml);
    // This runs before replaceState, so a NaN value is never applied to a parameter.
    StateGuard::treatNaNValuesAsMissing(restored);
    parameters.replaceState(restored);
}
} // namespace StatePersistence
