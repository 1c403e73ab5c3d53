#include "AbyssProcessor.h"

#include "SampleQuads.h"

#include <cmath>

using namespace SampleQuads;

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

// One side's lines seen from where a stretch of samples starts. No index
// wraps within a stretch, so every line is then read and written at the same
// count from its start.
struct SideLines
{
    float* preDelayOut;
    float* preDelayIn;
    std::array<float*, AbyssProcessor::numCombs> combs;
    std::array<float*, AbyssProcessor::numAllpasses> allpasses;
};

struct StretchLines
{
    SideLines left;
    SideLines right;
};

float* sampleAt(std::vector<float>& line, int index) { return line.data() + static_cast<std::size_t>(index); }

StretchLines linesAt(AbyssProcessor& abyss, int readIndex)
{
    const auto side = [&](std::vector<float>& preDelay, auto& combs, auto& allpasses) {
        SideLines lines { sampleAt(preDelay, readIndex), sampleAt(preDelay, abyss.delayWritePosition), {}, {} };
        for (std::size_t k = 0; k < AbyssProcessor::numCombs; ++k)
            lines.combs[k] = sampleAt(combs[k], abyss.combPositions[k]);
        for (std::size_t k = 0; k < AbyssProcessor::numAllpasses; ++k)
            lines.allpasses[k] = sampleAt(allpasses[k], abyss.allpassPositions[k]);
        return lines;
    };

    return { side(abyss.delayBufferLeft, abyss.combBuffersLeft, abyss.allpassBuffersLeft),
             side(abyss.delayBufferRight, abyss.combBuffersRight, abyss.allpassBuffersRight) };
}

// A side's four comb filters are the four lanes of one value: they share every
// coefficient, so one operation steps all four by one sample.
static_assert(AbyssProcessor::numCombs == static_cast<std::size_t>(quadLength));

struct CombFilters
{
    FloatQuad left;
    FloatQuad right;
};

// One sample of a side's four comb filters.
FloatQuad stepCombFilters(FloatQuad filters, FloatQuad combOutputs, float damping)
{
    return filters + (combOutputs - filters) * damping;
}

template <typename Value>
Value averageOf(const std::array<Value, AbyssProcessor::numCombs>& combOutputs)
{
    Value sum {};
    for (const Value& output : combOutputs)
        sum = sum + output;
    return sum * 0.25f;
}

// One sample through one side's combs; returns the average of their outputs.
float runCombs(const SideLines& lines, int n, float delayed, FloatQuad& filters, Coefficients coefficients)
{
    std::array<float, AbyssProcessor::numCombs> outputs;
    for (std::size_t k = 0; k < AbyssProcessor::numCombs; ++k)
        outputs[k] = lines.combs[k][n];

    filters = stepCombFilters(filters, loadQuad(outputs.data()), coefficients.damping);
    const FloatQuad written = filters * coefficients.feedback + delayed;
    for (std::size_t k = 0; k < AbyssProcessor::numCombs; ++k)
        lines.combs[k][n] = written[k];

    return averageOf(outputs);
}

// Four samples through one side's combs. A comb line is read a whole line
// length after it was written, far more than four samples, so each line's
// next four samples are read at once. The filters still step one sample at a
// time: the lines' quads are turned into each sample's outputs on all four
// combs, and what the filters feed back is turned around again, into the
// lines' quads, before the pre-delayed input joins it.
FloatQuad runCombs(const SideLines& lines, int n, FloatQuad delayed, FloatQuad& filters, Coefficients coefficients)
{
    std::array<FloatQuad, AbyssProcessor::numCombs> outputs;
    for (std::size_t k = 0; k < AbyssProcessor::numCombs; ++k)
        outputs[k] = loadQuad(lines.combs[k] + n);

    const auto outputsPerSample = transposed(outputs);
    std::array<FloatQuad, quadLength> fedBackPerSample;
    FloatQuad stepped = filters;
    for (std::size_t t = 0; t < fedBackPerSample.size(); ++t)
    {
        stepped = stepCombFilters(stepped, outputsPerSample[t], coefficients.damping);
        fedBackPerSample[t] = stepped * coefficients.feedback;
    }
    filters = stepped;

    const auto fedBack = transposed(fedBackPerSample);
    for (std::size_t k = 0; k < AbyssProcessor::numCombs; ++k)
        storeQuad(lines.combs[k] + n, fedBack[k] + delayed);

    return averageOf(outputs);
}

template <typename Value>
Value allpass(float* line, float gain, Value input)
{
    const Value buffered = loadSamples<Value>(line);
    storeSamples(line, gain * buffered + input);
    return buffered - gain * input;
}

// One sample, or four, of one side through the pre-delay, the combs and the
// all-passes.
template <typename Value>
Value reverberate(const SideLines& lines, int n, Value input, FloatQuad& combFilters, Coefficients coefficients)
{
    const Value delayed = loadSamples<Value>(lines.preDelayOut + n);
    storeSamples(lines.preDelayIn + n, input);

    const Value combAverage = runCombs(lines, n, delayed, combFilters, coefficients);
    const Value firstPass = allpass(lines.allpasses[0] + n, coefficients.allpassGain, combAverage);
    return allpass(lines.allpasses[1] + n, coefficients.allpassGain, firstPass);
}

// Sample n of a stretch, or the four from n, through both sides, in place. A
// mono buffer still drives the right side so both halves stay identical; its
// result is simply not written anywhere.
template <typename Value>
void reverberateBothSides(const StretchLines& lines, int n, float* left, float* right, CombFilters& combFilters,
                          Coefficients coefficients)
{
    const Value inputLeft = left != nullptr ? loadSamples<Value>(left + n) : Value {};
    const Value inputRight = right != nullptr ? loadSamples<Value>(right + n) : inputLeft;

    const Value outputLeft = reverberate(lines.left, n, inputLeft, combFilters.left, coefficients) * coefficients.wetLevel + inputLeft;
    const Value outputRight = reverberate(lines.right, n, inputRight, combFilters.right, coefficients) * coefficients.wetLevel + inputRight;

    if (left != nullptr)
        storeSamples(left + n, outputLeft);
    if (right != nullptr)
        storeSamples(right + n, outputRight);
}

// A quad reads four pre-delay samples before it writes four. One sample at a
// time reads the same values unless a read lies fewer than four samples behind
// a write, where it would see a sample written in the same quad.
bool quadsReadThePreDelayAsSamplesDo(int delaySamples) { return delaySamples == 0 || delaySamples >= quadLength; }

float* samplesFrom(float* channel, int start) { return channel != nullptr ? channel + start : nullptr; }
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

// Left and right run through the network side by side: they share every
// position and coefficient and never exchange signal. Everything the loop
// calls is inlined into it (flatten): as calls, the comb filters' state and
// the coefficients would go through memory at every quad.
[[gnu::flatten]] void AbyssProcessor::process(juce::AudioBuffer<float>& buffer)
{
    const Coefficients coefficients { dampingCoefficient(), feedback, allpassGain, wetLevel };
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples <= 0)
        return;

    float* left = numChannels >= 1 ? buffer.getWritePointer(0) : nullptr;
    float* right = numChannels >= 2 ? buffer.getWritePointer(1) : nullptr;

    CombFilters combFilters { loadQuad(combFilterLeft.data()), loadQuad(combFilterRight.data()) };
    const bool inQuads = quadsReadThePreDelayAsSamplesDo(delaySamples);
    int readIndex = preDelayReadIndex();

    for (int start = 0; start < numSamples;)
    {
        const int stretch = juce::jmin(numSamples - start, samplesBeforeAnyWrap(readIndex));
        const StretchLines lines = linesAt(*this, readIndex);
        float* stretchLeft = samplesFrom(left, start);
        float* stretchRight = samplesFrom(right, start);

        int n = 0;
        for (; inQuads && n + quadLength <= stretch; n += quadLength)
            reverberateBothSides<FloatQuad>(lines, n, stretchLeft, stretchRight, combFilters, coefficients);
        for (; n < stretch; ++n)
            reverberateBothSides<float>(lines, n, stretchLeft, stretchRight, combFilters, coefficients);

        advanceEveryIndex(stretch, readIndex);
        start += stretch;
    }

    storeQuad(combFilterLeft.data(), combFilters.left);
    storeQuad(combFilterRight.data(), combFilters.right);
}
