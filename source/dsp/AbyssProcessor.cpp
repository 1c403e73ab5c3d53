#include "AbyssProcessor.h"

#include "StereoLanes.h"

#include <cmath>

using namespace StereoLanes;

namespace
{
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

// What a block's settings make of the network, copied out of the members: a
// store into a line of floats might, as far as the compiler can tell, change a
// float member, so members would be read again after every such store.
struct Coefficients
{
    float damping;
    float feedback;
    float allpassGain;
    float wetLevel;
};

using CombFilters = std::array<FloatPair, AbyssProcessor::numCombs>;

// The network's lines seen from where a stretch of samples starts. No index
// wraps within a stretch, so every line is then read and written at the same
// count from its start.
struct StretchLines
{
    LinePair preDelayOut;
    LinePair preDelayIn;
    std::array<LinePair, AbyssProcessor::numCombs> combs;
    std::array<LinePair, AbyssProcessor::numAllpasses> allpasses;
};

LinePair pairAt(std::vector<float>& left, std::vector<float>& right, int index)
{
    const auto at = static_cast<std::size_t>(index);
    return { left.data() + at, right.data() + at };
}

StretchLines linesAt(AbyssProcessor& abyss, int readIndex)
{
    StretchLines lines {};
    lines.preDelayOut = pairAt(abyss.delayBufferLeft, abyss.delayBufferRight, readIndex);
    lines.preDelayIn = pairAt(abyss.delayBufferLeft, abyss.delayBufferRight, abyss.delayWritePosition);
    for (std::size_t k = 0; k < AbyssProcessor::numCombs; ++k)
        lines.combs[k] = pairAt(abyss.combBuffersLeft[k], abyss.combBuffersRight[k], abyss.combPositions[k]);
    for (std::size_t k = 0; k < AbyssProcessor::numAllpasses; ++k)
        lines.allpasses[k] = pairAt(abyss.allpassBuffersLeft[k], abyss.allpassBuffersRight[k], abyss.allpassPositions[k]);
    return lines;
}

FloatPair allpass(const LinePair& line, int index, float gain, FloatPair input)
{
    const FloatPair buffered = line.read(index);
    line.write(index, gain * buffered + input);
    return buffered - gain * input;
}

// One sample of both sides through the pre-delay, the combs and the all-passes.
FloatPair reverberate(const StretchLines& lines, int n, FloatPair input, CombFilters& combFilters,
                      const Coefficients& coefficients)
{
    const FloatPair delayed = lines.preDelayOut.read(n);
    lines.preDelayIn.write(n, input);

    FloatPair combSum {};
    for (std::size_t k = 0; k < AbyssProcessor::numCombs; ++k)
    {
        const FloatPair output = lines.combs[k].read(n);
        combFilters[k] = combFilters[k] + (output - combFilters[k]) * coefficients.damping;
        lines.combs[k].write(n, combFilters[k] * coefficients.feedback + delayed);
        combSum = combSum + output;
    }
    combSum = combSum * 0.25f;

    const FloatPair firstPass = allpass(lines.allpasses[0], n, coefficients.allpassGain, combSum);
    return allpass(lines.allpasses[1], n, coefficients.allpassGain, firstPass);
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

float AbyssProcessor::dampingCoefficient()
{
    const auto kd = static_cast<float>(1.0 - dampingExponential(-juce::MathConstants<double>::twoPi * dampingHz / sampleRate));
    return juce::jlimit(0.0f, 1.0f, kd);
}

// The pre-delay's read index trails its write index by a fixed distance, so it
// is found once per block and then stepped alongside.
int AbyssProcessor::preDelayReadIndex() const
{
    return (delayWritePosition - delaySamples + delayBufferSize) % delayBufferSize;
}

// How many samples every index can count up before the first of them wraps.
int AbyssProcessor::samplesBeforeAnyWrap(int readIndex) const
{
    int samples = juce::jmin(delayBufferSize - readIndex, delayBufferSize - delayWritePosition);
    for (std::size_t k = 0; k < numCombs; ++k)
        samples = juce::jmin(samples, combSizes[k] - combPositions[k]);
    for (std::size_t k = 0; k < numAllpasses; ++k)
        samples = juce::jmin(samples, allpassSizes[k] - allpassPositions[k]);
    return samples;
}

void AbyssProcessor::advanceEveryIndex(int samples, int& readIndex)
{
    const auto advance = [samples](int& index, int lineLength) {
        index += samples;
        if (index == lineLength)
            index = 0;
    };

    advance(readIndex, delayBufferSize);
    advance(delayWritePosition, delayBufferSize);
    for (std::size_t k = 0; k < numCombs; ++k)
        advance(combPositions[k], combSizes[k]);
    for (std::size_t k = 0; k < numAllpasses; ++k)
        advance(allpassPositions[k], allpassSizes[k]);
}

// Left and right run through the network together as the two lanes of each
// value: they share every position and coefficient and never exchange signal.
void AbyssProcessor::process(juce::AudioBuffer<float>& buffer)
{
    const Coefficients coefficients { dampingCoefficient(), feedback, allpassGain, wetLevel };
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples <= 0)
        return;

    float* left = numChannels >= 1 ? buffer.getWritePointer(0) : nullptr;
    float* right = numChannels >= 2 ? buffer.getWritePointer(1) : nullptr;

    CombFilters combFilters {};
    for (std::size_t k = 0; k < numCombs; ++k)
        combFilters[k] = FloatPair { combFilterLeft[k], combFilterRight[k] };

    int readIndex = preDelayReadIndex();

    for (int start = 0; start < numSamples;)
    {
        const int stretch = juce::jmin(numSamples - start, samplesBeforeAnyWrap(readIndex));
        const StretchLines lines = linesAt(*this, readIndex);

        for (int n = 0; n < stretch; ++n)
        {
            const int i = start + n;
            const float xL = left != nullptr ? left[i] : 0.0f;
            // A mono buffer still drives the right network so both halves
            // stay identical; its result is simply not written anywhere.
            const FloatPair x { xL, right != nullptr ? right[i] : xL };
            const FloatPair y = reverberate(lines, n, x, combFilters, coefficients) * coefficients.wetLevel + x;

            if (left != nullptr)
                left[i] = y[0];
            if (right != nullptr)
                right[i] = y[1];
        }

        advanceEveryIndex(stretch, readIndex);
        start += stretch;
    }

    for (std::size_t k = 0; k < numCombs; ++k)
    {
        combFilterLeft[k] = combFilters[k][0];
        combFilterRight[k] = combFilters[k][1];
    }
}
