/*
 * Builds processors the way a host would and drives them in tests. makePrepared gives a processor
 * matching mono or stereo buses, sets its rate and block size, and then prepares it. The parameter
 * helpers turn plain 0..100 values into the normalised value a host sends, and read back the
 * stored plain value. The buffer helpers produce seeded noise, impulses and silence, and channelOf
 * copies one channel out for comparison.
 */
#include "ProcessorHarness.h"

namespace harness
{
std::unique_ptr<ZorlupFXAudioProcessor> makePrepared(double sampleRate, int blockSize, int numChannels)
{
    auto processor = std::make_unique<ZorlupFXAudioProcessor>();
    // Any count other than 1 gives stereo, so 2 and 6 both give a stereo layout. The input and
    // output buses always get the same set.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    // The layout and rate details are set before prepareToPlay, which is the order a host uses.
    processor->setBusesLayout(layout);
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
    return processor;
}

void setPlain(ZorlupFXAudioProcessor& processor, const char* id, float plainValue)
{
    // Treats the normalised value as plain / 100, which matches a linear 0..100 range: 61.2
    // becomes 0.612. Going through setValueNotifyingHost means listeners hear it just as they
    // would hear a host.
    processor.parameters.getParameter(id)->setValueNotifyingHost(plainValue / 100.0f);
}

void setAll(ZorlupFXAudioProcessor& processor, const Parameters::Values& values)
{
    Parameters::setAllNotifyingHost(processor.parameters, values);
}

float getPlain(ZorlupFXAudioProcessor& processor, const char* id)
{
    // The raw parameter value holds the plain value, not the normalised one, so no scaling is
    // needed on the way back.
    return processor.parameters.getRawParameterValue(id)->load();
}

void process(ZorlupFXAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
}

juce::AudioBuffer<float> noise(int numChannels, int numSamples, float amplitude, juce::int64 seed)
{
    // The same seed always gives the same buffer. nextFloat is in [0, 1), so the expression maps
    // it to [-1, 1) and then scales it by amplitude.
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(channel, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
    return buffer;
}

juce::AudioBuffer<float> impulse(int numChannels, int numSamples, float height)
{
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    // The buffer is cleared first because a new juce::AudioBuffer has undefined contents. Only
    // sample 0 of each channel is then set to height.
    buffer.clear();
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.setSample(channel, 0, height);
    return buffer;
}
juce::AudioBuffer<float> silence(int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    // Cleared for the same reason as impulse, because a new juce::AudioBuffer has undefined
    // contents.
    buffer.clear();
    return buffer;
}

std::vector<float> channelOf(const juce::AudioBuffer<float>& buffer, int channel)
{
    // Copies the channel into an owned vector, so later processing of the buffer does not change
    // the comparison.
    const float* samples = buffer.getReadPointer(channel);
    return { samples, samples + buffer.getNumSamples() };
}
} // namespace harness
