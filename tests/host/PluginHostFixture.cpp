#include "PluginHostFixture.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
std::unique_ptr<juce::AudioPluginInstance> instantiate(juce::AudioPluginFormat& format,
                                                       const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << bundle.getFullPathName();
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription(*found.getFirst(), sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "could not instantiate: " << error;
    return instance;
}
} // namespace

juce::File vst3Bundle() { return juce::File(ZORLUP_VST3_BUNDLE); }
juce::File lv2Bundle() { return juce::File(ZORLUP_LV2_BUNDLE); }

juce::PluginDescription describeVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, vst3Bundle().getFullPathName());
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3(double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    return instantiate(format, vst3Bundle(), sampleRate, blockSize);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2(double sampleRate, int blockSize)
{
    juce::LV2PluginFormat format;
    return instantiate(format, lv2Bundle(), sampleRate, blockSize);
}

juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName(100) == name)
            return parameter;
    return nullptr;
}

void setPlain(juce::AudioPluginInstance& instance, const juce::String& name, float plainValue)
{
    auto* parameter = findParameter(instance, name);
    ASSERT_NE(parameter, nullptr) << "no parameter named " << name;
    parameter->setValueNotifyingHost(plainValue / 100.0f);
}

void prepare(juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    instance.releaseResources();
    ASSERT_TRUE(instance.setBusesLayout(layout));
    instance.setRateAndBufferSizeDetails(sampleRate, blockSize);
    instance.prepareToPlay(sampleRate, blockSize);
}

void process(juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    instance.processBlock(buffer, midi);
}
} // namespace host
