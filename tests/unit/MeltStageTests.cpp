#include "dsp/MeltProcessor.h"
#include "unit/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using harness::channelOf;
using harness::silence;

constexpr double twoPi = 6.283185307179586476925286766559;

// The stage written out from its formulas, with the circular delay line
// replaced by the plain input history: a slot of the line that was written
// `age` samples ago holds input[n - age]. Any slip in the stage's wrap-around,
// its write-before-read order or its clamping shows up as a different sample.
std::vector<float> meltModel(const std::vector<float>& input, double sampleRate, float meltValue)
{
    const double e = static_cast<double>(meltValue / 100.0f);
    const double lfoRate = 5.9 * e + 0.1;
    const double depth = sampleRate * (0.015 * e);
    const double centre = sampleRate * (0.007 * e + 0.003);
    const double cutoff = e * (-17000.0) + 20000.0;
    const int lineLength = static_cast<int>(sampleRate * 0.05) + 2;
    const double k = std::clamp(1.0 - std::exp(-twoPi * cutoff / sampleRate), 0.0, 1.0);
    const double increment = lfoRate / sampleRate;

    const auto inputAt = [&input](int n) { return n < 0 ? 0.0f : input[static_cast<size_t>(n)]; };

    std::vector<float> output(input.size());
    double phase = 0.0;
    double state = 0.0;

    for (int n = 0; n < static_cast<int>(input.size()); ++n)
    {
        double delay = centre + depth * std::sin(twoPi * phase);
        if (delay < 0.5)
            delay = 0.5;
        else if (delay > lineLength - 2)
            delay = lineLength - 2;

        const int writeIndex = n % lineLength;
        double p = writeIndex - delay;
        if (p < 0.0)
            p += lineLength;
        const int j = static_cast<int>(p);
        const double frac = p - j;
        const int age = (writeIndex - j + lineLength) % lineLength;
        const float s0 = inputAt(n - age);
        const float s1 = inputAt(n - age + 1);
        const float x = static_cast<float>(static_cast<double>(s0) + static_cast<double>(s1 - s0) * frac);

        state = state + (static_cast<double>(x) - state) * k;
        output[static_cast<size_t>(n)] = static_cast<float>(state);

        phase = phase + increment;
        if (phase >= 1.0)
            phase -= 1.0;
    }

    return output;
}

// Feeds `audio` through the stage in blocks of the given sizes (cycled), with
// the settings rewritten before every block as the chain does.
juce::AudioBuffer<float> processInBlocks(MeltProcessor& melt, const juce::AudioBuffer<float>& audio, float meltValue,
                                         const std::vector<int>& blockSizes)
{
    juce::AudioBuffer<float> result(audio);
    int start = 0;
    for (size_t b = 0; start < result.getNumSamples(); ++b)
    {
        const int length = std::min(blockSizes[b % blockSizes.size()], result.getNumSamples() - start);
        juce::AudioBuffer<float> block(result.getArrayOfWritePointers(), result.getNumChannels(), start, length);
        melt.setAmount(meltValue);
        melt.process(block);
        start += length;
    }
    return result;
}

MeltProcessor preparedMelt(double sampleRate)
{
    MeltProcessor melt;
    melt.prepare(sampleRate);
    return melt;
}

const std::vector<int> unevenBlocks { 1, 64, 333, 4096, 7, 512 };

//==============================================================================
TEST(MeltStage, PrepareSizesTheLineForFiftyMillisecondsAndClearsIt)
{
    struct Case
    {
        double sampleRate;
        int lineLength;
    };

    for (const auto& c : { Case { 44100.0, 2207 }, Case { 48000.0, 2402 }, Case { 96000.0, 4802 } })
    {
        MeltProcessor melt = preparedMelt(c.sampleRate);
        EXPECT_EQ(melt.sampleRate, c.sampleRate);
        EXPECT_EQ(melt.delayBufferSize, c.lineLength);
        EXPECT_EQ(melt.delayBuffer.getNumChannels(), 2);
        EXPECT_EQ(melt.delayBuffer.getNumSamples(), c.lineLength);
        EXPECT_EQ(melt.delayBuffer.getMagnitude(0, c.lineLength), 0.0f);
        EXPECT_EQ(melt.writePosition, 0);
        EXPECT_EQ(melt.lfoPhase, 0.0);
    }
}

TEST(MeltStage, SettingsFollowTheAmount)
{
    struct Case
    {
        float melt;
        double lfoRate, baseDelay, depth, cutoff;
    };

    const Case cases[] = {
        { 0.0f, 0.1, 132.3, 0.0, 20000.0 },
        { 50.0f, 3.05, 286.65, 330.75, 11500.0 },
        { 100.0f, 6.0, 441.0, 661.5, 3000.0 },
    };

    MeltProcessor melt = preparedMelt(44100.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.melt);
        melt.setAmount(c.melt);
        EXPECT_DOUBLE_EQ(melt.lfoRate, c.lfoRate);
        EXPECT_DOUBLE_EQ(melt.baseDelaySamples, c.baseDelay);
        EXPECT_DOUBLE_EQ(melt.depthSamples, c.depth);
        EXPECT_DOUBLE_EQ(melt.cutoffHz, c.cutoff);
    }
}

TEST(MeltStage, ImpulseAtZeroIsReadSplitAcrossSamples132And133ThenLowpassed)
{
    MeltProcessor melt = preparedMelt(44100.0);
    auto audio = harness::impulse(2, 600);
    const auto output = processInBlocks(melt, audio, 0.0f, { 600 });

    // The read lands 0.3 of a sample before index 133: 0.7 of the impulse at
    // 132, 0.3 at 133, nothing elsewhere; then the one-pole lowpass at 20 kHz.
    std::vector<float> read(600, 0.0f);
    read[132] = 0.7f;
    read[133] = 0.3f;
    const double k = 1.0 - std::exp(-twoPi * 20000.0 / 44100.0);

    for (int channel = 0; channel < 2; ++channel)
    {
        double state = 0.0;
        for (int i = 0; i < 600; ++i)
        {
            state = state + (static_cast<double>(read[static_cast<size_t>(i)]) - state) * k;
            ASSERT_EQ(output.getSample(channel, i), static_cast<float>(state)) << "channel " << channel << ", sample " << i;
        }
    }

    EXPECT_NEAR(output.getSample(0, 132) / 0.7f, 0.942f, 0.0005f);
}

TEST(MeltStage, WholeRunsMatchTheModelSampleForSample)
{
    struct Case
    {
        double sampleRate;
        float melt;
    };

    // 20000 samples hold more than two LFO cycles at the fastest rate, so at
    // 100 the sweep rests on the half-sample clamp several times.
    const Case cases[] = {
        { 44100.0, 0.0f }, { 44100.0, 37.0f }, { 44100.0, 50.0f }, { 44100.0, 100.0f },
        { 48000.0, 62.3f }, { 96000.0, 100.0f }, { 22050.0, 85.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, melt " << c.melt);
        MeltProcessor melt = preparedMelt(c.sampleRate);
        const auto input = harness::noise(2, 20000, 0.8f, 7);
        const auto output = processInBlocks(melt, input, c.melt, unevenBlocks);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(channelOf(output, channel), meltModel(channelOf(input, channel), c.sampleRate, c.melt))
                << "channel " << channel;
    }
}

// Around melt 37.4 the bottom of the sweep only just reaches the half-sample
// clamp, so the phases at which the clamp holds are few and lie right at the
// edge of what a cheap estimate of them might get wrong; slightly deeper
// sweeps and other rates move that edge.
TEST(MeltStage, SweepsThatBarelyReachTheClampMatchTheModel)
{
    const struct
    {
        double sampleRate;
        float melt;
    } cases[] = {
        { 48000.0, 37.3f }, { 48000.0, 37.4f }, { 48000.0, 37.5f }, { 44100.0, 37.4f }, { 96000.0, 37.4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, melt " << c.melt);
        MeltProcessor melt = preparedMelt(c.sampleRate);
        // Longer than one LFO cycle at these rates, so the sweep passes its bottom.
        const auto input = harness::noise(2, static_cast<int>(c.sampleRate) / 2 + 20000, 0.8f, 11);
        const auto output = processInBlocks(melt, input, c.melt, unevenBlocks);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(channelOf(output, channel), meltModel(channelOf(input, channel), c.sampleRate, c.melt))
                << "channel " << channel;
    }
}

TEST(MeltStage, MonoBufferUsesOnlyTheLeftLineAndFilter)
{
    MeltProcessor melt = preparedMelt(48000.0);
    const auto input = harness::noise(1, 6000, 0.5f, 3);
    const auto output = processInBlocks(melt, input, 80.0f, unevenBlocks);

    EXPECT_EQ(channelOf(output, 0), meltModel(channelOf(input, 0), 48000.0, 80.0f));
    EXPECT_EQ(melt.filterStateRight, 0.0);
    EXPECT_EQ(melt.delayBuffer.getMagnitude(1, 0, melt.delayBufferSize), 0.0f);
}

TEST(MeltStage, ChannelsBeyondTheSecondAreLeftAlone)
{
    MeltProcessor melt = preparedMelt(44100.0);
    const auto input = harness::noise(3, 1000, 0.5f, 9);
    const auto output = processInBlocks(melt, input, 60.0f, { 256 });

    EXPECT_EQ(channelOf(output, 2), channelOf(input, 2));
}

TEST(MeltStage, SecondPrepareClearsTheLineAndRestartsTheSweep)
{
    MeltProcessor melt = preparedMelt(44100.0);
    processInBlocks(melt, harness::noise(2, 5000, 0.5f, 4), 70.0f, { 512 });
    melt.setAmount(70.0f);
    const double settingBeforePrepare = melt.lfoRate;

    melt.prepare(44100.0);

    EXPECT_EQ(melt.delayBuffer.getMagnitude(0, melt.delayBufferSize), 0.0f);
    EXPECT_EQ(melt.writePosition, 0);
    EXPECT_EQ(melt.lfoPhase, 0.0);
    EXPECT_EQ(melt.filterStateLeft, 0.0);
    EXPECT_EQ(melt.filterStateRight, 0.0);
    EXPECT_EQ(melt.lfoRate, settingBeforePrepare);

    // From here on it must sound exactly like a fresh instance.
    MeltProcessor fresh = preparedMelt(44100.0);
    const auto input = harness::noise(2, 8000, 0.5f, 5);
    const auto afterPrepare = processInBlocks(melt, input, 70.0f, unevenBlocks);
    const auto fromFresh = processInBlocks(fresh, input, 70.0f, unevenBlocks);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(channelOf(afterPrepare, channel), channelOf(fromFresh, channel));
}

class MeltStageWithHistory : public ::testing::Test
{
protected:
    void SetUp() override { processInBlocks(melt, harness::noise(2, 3000, 0.5f, 11), 45.0f, { 500 }); }

    MeltProcessor melt = preparedMelt(44100.0);
};

TEST_F(MeltStageWithHistory, ZeroLengthBlockChangesNothing)
{
    const MeltProcessor before = melt;
    juce::AudioBuffer<float> empty(2, 0);

    melt.setAmount(45.0f);
    melt.process(empty);

    EXPECT_EQ(melt.writePosition, before.writePosition);
    EXPECT_EQ(melt.lfoPhase, before.lfoPhase);
    EXPECT_EQ(melt.filterStateLeft, before.filterStateLeft);
    EXPECT_EQ(melt.filterStateRight, before.filterStateRight);
}

TEST_F(MeltStageWithHistory, BufferWithoutChannelsOnlyAdvancesPositionAndPhase)
{
    const MeltProcessor before = melt;
    // A twin fed silence for the same length shows where position and phase
    // must end up; its line and filters do change, the channel-less one's must not.
    MeltProcessor twin = melt;
    processInBlocks(twin, silence(2, 3000), 45.0f, { 3000 });

    juce::AudioBuffer<float> noChannels(0, 3000);
    melt.setAmount(45.0f);
    melt.process(noChannels);

    EXPECT_EQ(melt.writePosition, (before.writePosition + 3000) % melt.delayBufferSize);
    EXPECT_EQ(melt.lfoPhase, twin.lfoPhase);
    EXPECT_EQ(melt.filterStateLeft, before.filterStateLeft);
    EXPECT_EQ(melt.filterStateRight, before.filterStateRight);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(channelOf(melt.delayBuffer, channel), channelOf(before.delayBuffer, channel));
}
} // namespace
