#include "AbyssProcessor.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double combSeconds[AbyssProcessor::numCombs] = { 0.0297, 0.0371, 0.0411, 0.0437 };
constexpr double allpassSeconds[AbyssProcessor::numAllpasses] = { 0.005, 0.0017 };
constexpr double preDelayLineSeconds = 0.1;

int linesLengthFor(double sampleRate, double seconds)
{
    return static_cast<int>(sampleRate * seconds) + 1;
}

// Lines keep what they hold across a re-prepare, so a tail already in the
// network survives a block-size change; only the read/write state restarts.
void resizeKeepingContents(std::vector<float>& line, int length)
{
    line.resize(static_cast<size_t>(length), 0.0f);
}

float allpass(std::vector<float>& line, int position, float gain, float input)
{
    const float buffered = line[static_cast<size_t>(position)];
    line[static_cast<size_t>(position)] = gain * buffered + input;
    return buffered - gain * input;
}
} // namespace

void AbyssProcessor::prepare(double newSampleRate, int /*samplesPerBlock*/)
{
    sampleRate = newSampleRate;

    for (std::size_t k = 0; k < numCombs; ++k)
    {
        combSizes[k] = linesLengthFor(sampleRate, combSeconds[k]);
        resizeKeepingContents(combBuffersLeft[k], combSizes[k]);
        resizeKeepingContents(combBuffersRight[k], combSizes[k]);
        combPositions[k] = 0;
        combFilterLeft[k] = 0.0f;
        combFilterRight[k] = 0.0f;
    }

    for (std::size_t k = 0; k < numAllpasses; ++k)
    {
        allpassSizes[k] = linesLengthFor(sampleRate, allpassSeconds[k]);
        resizeKeepingContents(allpassBuffersLeft[k], allpassSizes[k]);
        resizeKeepingContents(allpassBuffersRight[k], allpassSizes[k]);
        allpassPositions[k] = 0;
    }

    delayBufferSize = linesLengthFor(sampleRate, preDelayLineSeconds);
    resizeKeepingContents(delayBufferLeft, delayBufferSize);
    resizeKeepingContents(delayBufferRight, delayBufferSize);
    delayWritePosition = 0;
}

void AbyssProcessor::setAmount(float abyssValue)
{
    const float m = abyssValue / 100.0f;
    const double preDelay = (0.07 * static_cast<double>(m) + 0.01) * sampleRate;
    delaySamples = juce::jmin(delayBufferSize - 1, static_cast<int>(preDelay));
    feedback = 0.65f * m + 0.3f;
    dampingHz = (1.0 - static_cast<double>(m)) * 6000.0 + 2000.0;
    allpassGain = 0.5f;
    wetLevel = m * 0.8f;
}

float AbyssProcessor::dampingCoefficient() const
{
    const auto kd = static_cast<float>(1.0 - std::exp(-twoPi * dampingHz / sampleRate));
    return juce::jlimit(0.0f, 1.0f, kd);
}

void AbyssProcessor::process(juce::AudioBuffer<float>& buffer)
{
    const float kd = dampingCoefficient();
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples <= 0)
        return;

    float* left = numChannels >= 1 ? buffer.getWritePointer(0) : nullptr;
    float* right = numChannels >= 2 ? buffer.getWritePointer(1) : nullptr;

    const Side leftSide { delayBufferLeft, combBuffersLeft, combFilterLeft, allpassBuffersLeft };
    const Side rightSide { delayBufferRight, combBuffersRight, combFilterRight, allpassBuffersRight };

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = left != nullptr ? left[i] : 0.0f;
        // A mono buffer still drives the right network so both halves stay
        // identical; its result is simply not written anywhere.
        const float xR = right != nullptr ? right[i] : xL;

        const int readIndex = (delayWritePosition - delaySamples + delayBufferSize) % delayBufferSize;
        const float wetL = processSide(leftSide, xL, readIndex, kd);
        const float wetR = processSide(rightSide, xR, readIndex, kd);

        if (left != nullptr)
            left[i] = wetL * wetLevel + xL;
        if (right != nullptr)
            right[i] = wetR * wetLevel + xR;

        advancePositions();
    }
}

float AbyssProcessor::processSide(Side side, float input, int preDelayReadIndex, float kd)
{
    const float delayed = side.preDelay[static_cast<size_t>(preDelayReadIndex)];
    side.preDelay[static_cast<size_t>(delayWritePosition)] = input;

    float combOutputs[numCombs];
    for (std::size_t k = 0; k < numCombs; ++k)
    {
        float& cell = side.combs[k][static_cast<size_t>(combPositions[k])];
        float& filter = side.combFilters[k];
        const float output = cell;
        filter = filter + (output - filter) * kd;
        cell = filter * feedback + delayed;
        combOutputs[k] = output;
    }

    const float combSum = (0.0f + combOutputs[0] + combOutputs[1] + combOutputs[2] + combOutputs[3]) * 0.25f;
    const float firstPass = allpass(side.allpasses[0], allpassPositions[0], allpassGain, combSum);
    return allpass(side.allpasses[1], allpassPositions[1], allpassGain, firstPass);
}

void AbyssProcessor::advancePositions()
{
    for (std::size_t k = 0; k < numCombs; ++k)
        combPositions[k] = (combPositions[k] + 1) % combSizes[k];
    for (std::size_t k = 0; k < numAllpasses; ++k)
        allpassPositions[k] = (allpassPositions[k] + 1) % allpassSizes[k];
    delayWritePosition = (delayWritePosition + 1) % delayBufferSize;
}
