#include "SignalChainSteps.h"

#include <cmath>

namespace SignalChainSteps
{
float gainFromParameter(float value)
{
    const float dB = ((value - 50.0f) / 50.0f) * 12.0f;
    return std::pow(10.0f, dB / 20.0f);
}

void takeInput(juce::AudioBuffer<float>& buffer, float gain, juce::AudioBuffer<float>& dry)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    // Keeps the storage it has; only a block larger than the host announced
    // makes it grow.
    dry.setSize(numChannels, numSamples, false, false, true);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* samples = buffer.getWritePointer(channel);
        float* dryCopy = dry.getWritePointer(channel);
        // Storing every sample, changed or not, lets the loop run on whole
        // vectors instead of branching sample by sample.
        for (int i = 0; i < numSamples; ++i)
        {
            const float scaled = samples[i] * gain;
            const float mended = std::isfinite(scaled) ? scaled : 0.0f;
            samples[i] = mended;
            dryCopy[i] = mended;
        }
    }
}

float blendScaleAndMeasure(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry, float mix, float gain)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return 0.0f;

    const float w = mix / 100.0f;
    const float dryWeight = 1.0f - w;
    float sum = 0.0f;

    // The sum is one long chain of additions that cannot be reordered; the
    // blend and the gain ride along in its shadow.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* wet = buffer.getWritePointer(channel);
        const float* dryIn = dry.getReadPointer(channel);
        for (int i = 0; i < numSamples; ++i)
        {
            const float dryPart = dryIn[i] * dryWeight;
            const float wetPart = wet[i] * w;
            const float output = (dryPart + wetPart) * gain;
            wet[i] = output;
            sum += output * output;
        }
    }

    return std::sqrt(sum / static_cast<float>(numChannels * numSamples));
}
} // namespace SignalChainSteps
