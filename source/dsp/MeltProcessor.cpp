#include "MeltProcessor.h"

#include "StereoLanes.h"

#include <array>
#include <cmath>

using namespace StereoLanes;

namespace
{
constexpr double maximumDelaySeconds = 0.05;
constexpr double minimumDelaySamples = 0.5;

// Both channels share the LFO, the delay and the write position, so a stereo
// block runs left and right as the two lanes of each value. linesOf gives the
// channels of the audio block or of the delay line.
struct BothChannels
{
    using Lines = LinePair;
    using State = DoublePair;

    static Lines linesOf(juce::AudioBuffer<float>& buffer) { return { buffer.getWritePointer(0), buffer.getWritePointer(1) }; }
    static State gather(double left, double right) { return State { left, right }; }

    static void scatter(State state, double& left, double& right)
    {
        left = state[0];
        right = state[1];
    }
};

// A mono block touches neither the right line nor the right filter state.
struct LeftChannelOnly
{
    using Lines = SingleLine;
    using State = double;

    static Lines linesOf(juce::AudioBuffer<float>& buffer) { return { buffer.getWritePointer(0) }; }
    static State gather(double left, double) { return left; }
    static void scatter(State state, double& left, double&) { left = state; }
};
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
    const double a = lowpassExponential(-juce::MathConstants<double>::twoPi * cutoffHz / sampleRate);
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

    if (numChannels >= 2)
        processChannels<BothChannels>(buffer, k, phaseIncrement);
    else
        processChannels<LeftChannelOnly>(buffer, k, phaseIncrement);
}

template <typename Channels>
void MeltProcessor::processChannels(juce::AudioBuffer<float>& buffer, double k, double phaseIncrement)
{
    const auto audio = Channels::linesOf(buffer);
    const auto line = Channels::linesOf(delayBuffer);
    auto state = Channels::gather(filterStateLeft, filterStateRight);
    const int numSamples = buffer.getNumSamples();

    // The sine is a call into the maths library, which the compiler cannot see
    // into: every value a loop carries past such a call is put aside and
    // fetched again, the filter state included. So the delays of a batch of
    // samples are found first, in a loop of their own, and the line loop runs
    // free of calls. Where the delays land in the line is worked out in a
    // loop of its own as well: each loop then keeps its few values in
    // registers.
    std::array<double, sweepBatchLength> delays;
    std::array<ReadPoint, sweepBatchLength> readPoints;
    const PhaseSpan heldAtShortest = phasesHeldAtShortestDelay();

    for (int start = 0; start < numSamples;)
    {
        const int batchLength = juce::jmin(sweepBatchLength, numSamples - start, delayBufferSize);
        sweepDelays(delays.data(), batchLength, phaseIncrement, heldAtShortest);
        findReadPoints(delays.data(), readPoints.data(), batchLength);

        for (int n = 0; n < batchLength; ++n)
        {
            const int i = start + n;
            const ReadPoint& at = readPoints[static_cast<size_t>(n)];

            // Writing before reading lets the shortest delay (half a sample)
            // blend in the sample that has just arrived.
            line.write(writePosition, audio.read(i));
            const auto s0 = line.read(at.index0);
            const auto s1 = line.read(at.index1);
            const auto x = toSinglePrecision(toDoublePrecision(s0) + toDoublePrecision(s1 - s0) * at.fraction);
            state = state + (toDoublePrecision(x) - state) * k;
            audio.write(i, toSinglePrecision(state));

            writePosition = nextIndex(writePosition, delayBufferSize);
        }

        start += batchLength;
    }

    Channels::scatter(state, filterStateLeft, filterStateRight);
}

// The span only changes with the settings, so it is kept between blocks.
MeltProcessor::PhaseSpan MeltProcessor::phasesHeldAtShortestDelay()
{
    if (! (baseDelaySamples == heldSpanCentre && depthSamples == heldSpanDepth))
    {
        heldSpanCentre = baseDelaySamples;
        heldSpanDepth = depthSamples;
        heldSpan = spanHeldAtShortestDelay(baseDelaySamples, depthSamples);
    }
    return heldSpan;
}

// The LFO phases at which the sweep lies so far below the shortest delay that
// the clamp holds it there whatever the last bits of the sine; at those phases
// the sine need not be evaluated. Its minimum lies at three quarters of a
// cycle, and the span reaches out from there to where the sine rises past the
// threshold. A margin of a millionth on the threshold dwarfs every rounding in
// the sine, the products and the estimate of the span itself.
MeltProcessor::PhaseSpan MeltProcessor::spanHeldAtShortestDelay(double centre, double depth)
{
    constexpr PhaseSpan none { 1.0, 0.0 };
    if (! (depth > 0.0))
        return none;

    const double threshold = (minimumDelaySamples - centre) / depth - 1.0e-6;
    if (! (threshold > -1.0 && threshold < 0.0))
        return none;

    const double reach = std::asin(-threshold) / juce::MathConstants<double>::twoPi;
    return { 0.5 + reach, 1.0 - reach };
}

// The delay of each of the next samples, from the LFO phase before that
// sample's increment, advancing the phase as it goes.
void MeltProcessor::sweepDelays(double* delays, int count, double phaseIncrement, const PhaseSpan& heldAtShortest)
{
    // Without depth the sine is multiplied by zero, and the centre plus zero
    // is the centre exactly, so the sine need not be evaluated at all.
    const bool swept = depthSamples != 0.0;

    for (int n = 0; n < count; ++n)
    {
        if (heldAtShortest.contains(lfoPhase))
        {
            delays[n] = minimumDelaySamples;
        }
        else
        {
            const double swing = swept ? depthSamples * std::sin(juce::MathConstants<double>::twoPi * lfoPhase) : 0.0;
            delays[n] = clampedDelay(baseDelaySamples + swing);
        }
        advancePhase(phaseIncrement);
    }
}

// Where each delay of a batch reads, from the write position that sample will
// have. Each write position is found afresh rather than stepped from the one
// before, so the samples of a batch do not wait on one another; a batch is
// never longer than the line, so one wrap is all it can take.
void MeltProcessor::findReadPoints(const double* delays, ReadPoint* points, int count) const
{
    for (int n = 0; n < count; ++n)
    {
        const int unwrapped = writePosition + n;
        const int position = unwrapped < delayBufferSize ? unwrapped : unwrapped - delayBufferSize;
        points[n] = readPointFor(position - delays[n]);
    }
}

void MeltProcessor::advanceWithoutAudio(int numSamples, double phaseIncrement)
{
    for (int i = 0; i < numSamples; ++i)
    {
        writePosition = nextIndex(writePosition, delayBufferSize);
        advancePhase(phaseIncrement);
    }
}

double MeltProcessor::clampedDelay(double delay) const
{
    if (delay < minimumDelaySamples)
        return minimumDelaySamples;
    if (delay > delayBufferSize - 2)
        return delayBufferSize - 2;
    return delay;
}

MeltProcessor::ReadPoint MeltProcessor::readPointFor(double readPosition) const
{
    const double p = readPosition < 0.0 ? readPosition + delayBufferSize : readPosition;
    const int j = static_cast<int>(p);
    // Adding the length to a read position a hair below zero can round to
    // the length itself, which is index 0 again.
    const int index0 = j < delayBufferSize ? j : j - delayBufferSize;
    return { index0, nextIndex(index0, delayBufferSize), p - j };
}

void MeltProcessor::advancePhase(double phaseIncrement)
{
    lfoPhase = lfoPhase + phaseIncrement;
    if (lfoPhase >= 1.0)
        lfoPhase -= 1.0;
}
