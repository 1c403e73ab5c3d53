#include "MeltProcessor.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double maximumDelaySeconds = 0.05;
constexpr double minimumDelaySamples = 0.5;
} // namespace

void MeltProcessor::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    delayBufferSize = static_cast<int>(sampleRate * maximumDelaySeconds) + 2;
    delayBuffer.setSize(2, delayBufferSize, false, false, true);
    delayBuffer.clear();
    writePosition = 0;
    lfoPhase = 0.0;
    filterStateLeft = 0.0;
    filterStateRight = 0.0;
}

void MeltProcessor::setAmount(float meltValue)
{
    const double e = static_cast<double>(meltValue / 100.0f);
    lfoRate = 5.9 * e + 0.1;
    depthSamples = sampleRate * (0.015 * e);
    baseDelaySamples = sampleRate * (0.007 * e + 0.003);
    cutoffHz = e * (-17000.0) + 20000.0;
}

void MeltProcessor::process(juce::AudioBuffer<float>& buffer)
{
    const double a = std::exp(-twoPi * cutoffHz / sampleRate);
    const double k = juce::jlimit(0.0, 1.0, 1.0 - a);
    const double phaseIncrement = lfoRate / sampleRate;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples <= 0)
        return;

    if (numChannels <= 0)
    {
        advanceWithoutAudio(numSamples, phaseIncrement);
        return;
    }

    const int numProcessed = juce::jmin(numChannels, 2);
    double* const filterStates[2] = { &filterStateLeft, &filterStateRight };

    for (int i = 0; i < numSamples; ++i)
    {
        const double readPosition = writePosition - delayForCurrentPhase();

        for (int channel = 0; channel < numProcessed; ++channel)
        {
            float* line = delayBuffer.getWritePointer(channel);
            float* samples = buffer.getWritePointer(channel);
            double& state = *filterStates[channel];

            // Writing before reading lets the shortest delay (half a sample)
            // blend in the sample that has just arrived.
            line[writePosition] = samples[i];
            const float x = readInterpolated(line, readPosition);
            state = state + (static_cast<double>(x) - state) * k;
            samples[i] = static_cast<float>(state);
        }

        advancePositionAndPhase(phaseIncrement);
    }
}

void MeltProcessor::advanceWithoutAudio(int numSamples, double phaseIncrement)
{
    for (int i = 0; i < numSamples; ++i)
        advancePositionAndPhase(phaseIncrement);
}

double MeltProcessor::delayForCurrentPhase() const
{
    double delay = baseDelaySamples + depthSamples * std::sin(twoPi * lfoPhase);

    if (delay < minimumDelaySamples)
        delay = minimumDelaySamples;
    else if (delay > delayBufferSize - 2)
        delay = delayBufferSize - 2;

    return delay;
}

float MeltProcessor::readInterpolated(const float* line, double readPosition) const
{
    const double p = readPosition < 0.0 ? readPosition + delayBufferSize : readPosition;
    const int j = static_cast<int>(p);
    const double frac = p - j;
    const float s0 = line[j % delayBufferSize];
    const float s1 = line[(j + 1) % delayBufferSize];
    const float difference = s1 - s0;
    return static_cast<float>(static_cast<double>(s0) + static_cast<double>(difference) * frac);
}

void MeltProcessor::advancePositionAndPhase(double phaseIncrement)
{
    writePosition = (writePosition + 1) % delayBufferSize;
    lfoPhase = lfoPhase + phaseIncrement;
    if (lfoPhase >= 1.0)
        lfoPhase -= 1.0;
}
