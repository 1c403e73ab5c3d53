#include "SignalChainSteps.h"

#include <cmath>

namespace SignalChainSteps
{
float gainFromParameter(float value)
{
    const float dB = ((value - 50.0f) / 50.0f) * 12.0f;
    return std::pow(10.0f, dB / 20.0f);
}

void replaceNonFiniteSamples(juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        float* samples = buffer.getWritePointer(channel);
        // Storing every sample, changed or not, lets the loop run on whole
        // vectors instead of branching sample by sample.
        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::isfinite(samples[i]) ? samples[i] : 0.0f;
    }
}

void blendDryAndWet(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry, float mix)
{
    const float w = mix / 100.0f;
    const float dryWeight = 1.0f - w;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        float* wet = buffer.getWritePointer(channel);
        const float* dryIn = dry.getReadPointer(channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float dryPart = dryIn[i] * dryWeight;
            const float wetPart = wet[i] * w;
            wet[i] = dryPart + wetPart;
        }
    }
}

float rootMeanSquare(const juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return 0.0f;

    float sum = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = buffer.getReadPointer(channel);
        for (int i = 0; i < numSamples; ++i)
            sum += samples[i] * samples[i];
    }

    return std::sqrt(sum / static_cast<float>(numChannels * numSamples));
}
} // namespace SignalChainSteps
