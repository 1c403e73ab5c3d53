#include "OfflineRenderer.h"

#include "ParameterTable.h"

namespace render
{
namespace
{
juce::String describePresets(const juce::StringArray& names)
{
    juce::StringArray described;
    for (int index = 0; index < names.size(); ++index)
        described.add(juce::String(index) + " \"" + names[index] + "\"");
    return described.joinIntoString(", ");
}

int findPreset(const juce::StringArray& names, const juce::String& nameOrIndex)
{
    if (nameOrIndex.isNotEmpty() && nameOrIndex.length() <= 9 && nameOrIndex.containsOnly("0123456789"))
    {
        const int index = nameOrIndex.getIntValue();
        return index < names.size() ? index : -1;
    }
    return names.indexOf(nameOrIndex.trim(), true);
}

// A program change makes the plug-in set its parameters, but it reports them
// to the host only as output of the next processed block, and the host then
// hands them back to the plug-in's edit controller. Values set after the
// preset would be overwritten by the preset's a block into the render, so an
// empty block gets that round trip over with first.
void deliverPendingParameterChanges(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> empty(std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
                                   0);
    juce::MidiBuffer midi;
    instance.processBlock(empty, midi);
}
} // namespace

juce::StringArray presetNames(juce::AudioPluginInstance& instance)
{
    juce::StringArray names;
    for (int index = 0; index < instance.getNumPrograms(); ++index)
        names.add(instance.getProgramName(index));
    return names;
}

juce::String applyPreset(juce::AudioPluginInstance& instance, const juce::String& nameOrIndex)
{
    const auto names = presetNames(instance);
    const int index = findPreset(names, nameOrIndex);
    if (index < 0)
        return "unknown preset '" + nameOrIndex + "'; valid presets: " + describePresets(names);

    instance.setCurrentProgram(index);
    deliverPendingParameterChanges(instance);
    return {};
}

juce::String applySettings(juce::AudioPluginInstance& instance, const std::vector<ParameterSetting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* parameter = findHostedParameter(instance, setting.id);
        if (parameter == nullptr)
            return "the loaded plug-in has no parameter '" + setting.id + "'";
        parameter->setValueNotifyingHost(setting.plainValue / 100.0f);
    }
    return {};
}

juce::String prepareForRendering(juce::AudioPluginInstance& instance, int numChannels, double sampleRate,
                                 int blockSize)
{
    const auto channels = juce::AudioChannelSet::canonicalChannelSet(numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(channels);
    layout.outputBuses.add(channels);
    if (! instance.setBusesLayout(layout))
        return "the plug-in does not accept " + juce::String(numChannels) + "-channel audio";

    instance.setRateAndBufferSizeDetails(sampleRate, blockSize);
    instance.prepareToPlay(sampleRate, blockSize);
    return {};
}

bool renderOffline(juce::AudioPluginInstance& instance, juce::AudioSource& source, int numChannels,
                   juce::int64 totalSamples, int blockSize, const BlockConsumer& consume)
{
    juce::AudioBuffer<float> dryStorage(numChannels, blockSize);
    juce::AudioBuffer<float> wetStorage(numChannels, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 done = 0; done < totalSamples;)
    {
        const int length = static_cast<int>(std::min<juce::int64>(blockSize, totalSamples - done));
        // Views of the right length: the last block is usually shorter.
        juce::AudioBuffer<float> dry(dryStorage.getArrayOfWritePointers(), numChannels, length);
        juce::AudioBuffer<float> wet(wetStorage.getArrayOfWritePointers(), numChannels, length);

        source.getNextAudioBlock(juce::AudioSourceChannelInfo(dry));
        for (int channel = 0; channel < numChannels; ++channel)
            wet.copyFrom(channel, 0, dry, channel, 0, length);

        instance.processBlock(wet, midi);
        midi.clear();

        if (! consume(dry, wet))
            return false;
        done += length;
    }
    return true;
}
} // namespace render
