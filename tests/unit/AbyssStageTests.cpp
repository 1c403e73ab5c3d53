/*
 * Checks AbyssProcessor, a stereo network of a pre-delay, four damped feedback combs averaged
 * together and two all-passes in series, whose wet output is added to the untouched dry signal.
 * abyssModel restates one side of that network as recurrences over full-length histories, and the
 * main test requires the processor to match it bit for bit at many rates and under uneven block
 * sizes. processInBlocks calls setAmount before every process call. The tests read the processor's
 * lines, positions and filter states directly to see how prepare, empty blocks, zero-channel
 * buffers and mono buffers move them. AbyssStageWithTail first fills every line with 7000 samples
 * of noise at full amount.
 */
#include "dsp/AbyssProcessor.h"
#include "unit/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
using harness::channelOf;
using harness::silence;

constexpr double twoPi = 6.283185307179586476925286766559;

// Truncates, then adds one. For example, 44100 × 0.0297 = 1309.77 gives 1310, and 44100 × 0.1 =
// 4410 gives a 4411-sample pre-delay line, matching the sizes
// PrepareSizesEveryLineForTheSampleRate expects.
int lengthFor(double sampleRate, double seconds) { return static_cast<int>(sampleRate * seconds) + 1; }

// One side of the network written as recurrences over time instead of circular
// lines: a line of length N hands back what went into it N samples earlier.
// The settings are those of one "abyss" value held for the whole run.
std::vector<float> abyssModel(const std::vector<float>& input, double sampleRate, float abyssValue)
{
    const float m = abyssValue / 100.0f;
    // The pre-delay runs from 0.01 s at amount 0 to 0.08 s at 100, truncated to whole samples, and
    // the min keeps it within the line's usable length (4410 samples at 44100 Hz).
    const int preDelay = std::min(lengthFor(sampleRate, 0.1) - 1,
                                  static_cast<int>((0.07 * static_cast<double>(m) + 0.01) * sampleRate));
    const float feedback = 0.65f * m + 0.3f;
    const double dampingHz = (1.0 - static_cast<double>(m)) * 6000.0 + 2000.0;
    const float gain = 0.5f;
    const float wet = m * 0.8f;
    // One-pole lowpass coefficient for the damping corner; the clamp keeps it in [0, 1]. At 100 Hz
    // with 8000 Hz damping, exp(-2π·80) is effectively 0, so kd is 1 and the comb filter passes
    // its input unchanged.
    const float kd = std::clamp(static_cast<float>(1.0 - std::exp(-twoPi * dampingHz / sampleRate)), 0.0f, 1.0f);

    const std::array<int, 4> combLengths { lengthFor(sampleRate, 0.0297), lengthFor(sampleRate, 0.0371),
                                           lengthFor(sampleRate, 0.0411), lengthFor(sampleRate, 0.0437) };
    const std::array<int, 2> allpassLengths { lengthFor(sampleRate, 0.005), lengthFor(sampleRate, 0.0017) };

    const int total = static_cast<int>(input.size());
    // Stands in for a circular line that starts zeroed: it returns what was written length samples
    // before n, or 0 while n is still below length. The pre-delay reads the input itself this way.
    const auto earlier = [](const std::vector<float>& written, int n, int length) {
        return n >= length ? written[static_cast<size_t>(n - length)] : 0.0f;
    };

    std::array<std::vector<float>, 4> combWritten;
    std::array<std::vector<float>, 2> allpassWritten;
    for (auto& line : combWritten)
        line.assign(input.size(), 0.0f);
    for (auto& line : allpassWritten)
        line.assign(input.size(), 0.0f);
    std::array<float, 4> filter {};
    std::vector<float> output(input.size());

    for (int n = 0; n < total; ++n)
    {
        const float d = earlier(input, n, preDelay);

        std::array<float, 4> o {};
        for (size_t k = 0; k < 4; ++k)
        {
            // Each comb reads its delayed output, smooths it with its own one-pole state, and
            // writes the smoothed value times feedback, plus the pre-delayed input, back into its
            // line. o keeps the unsmoothed read, and that is what the combs contribute to s.
            o[k] = earlier(combWritten[k], n, combLengths[k]);
            filter[k] = filter[k] + (o[k] - filter[k]) * kd;
            combWritten[k][static_cast<size_t>(n)] = filter[k] * feedback + d;
        }
        // The processor is compared with exact equality, so the order of this sum, and of every
        // other float operation here, can matter to the last bit.
        const float s = (0.0f + o[0] + o[1] + o[2] + o[3]) * 0.25f;

        // Each all-pass writes gain × delayed + in and outputs delayed − gain × in; the second one
        // is fed from the first.
        const float b1 = earlier(allpassWritten[0], n, allpassLengths[0]);
        allpassWritten[0][static_cast<size_t>(n)] = gain * b1 + s;
        const float a1 = b1 - gain * s;

        const float b2 = earlier(allpassWritten[1], n, allpassLengths[1]);
        allpassWritten[1][static_cast<size_t>(n)] = gain * b2 + a1;
        const float a2 = b2 - gain * a1;

        // The dry input is added at full level, so at amount 0 (wet 0) the output is the input.
        output[static_cast<size_t>(n)] = a2 * wet + input[static_cast<size_t>(n)];
    }

    return output;
}

// blockSizes is cycled, and the last block is cut to what remains. Each block is a view over
// audio's own channels from start, so process writes straight into audio.
void processInBlocks(AbyssProcessor& abyss, juce::AudioBuffer<float>& audio, float abyssValue,
                     const std::vector<int>& blockSizes)
{
    int start = 0;
    for (size_t b = 0; start < audio.getNumSamples(); ++b)
    {
        const int length = std::min(blockSizes[b % blockSizes.size()], audio.getNumSamples() - start);
        juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        abyss.setAmount(abyssValue);
        abyss.process(block);
        start += length;
    }
}

AbyssProcessor preparedAbyss(double sampleRate)
{
    AbyssProcessor abyss;
    abyss.prepare(sampleRate, 512);
    return abyss;
}

// Compares only lines, positions and comb filter states, not settings such as delaySamples or
// wetLevel, so a test may call setAmount before the comparison.
void expectSameNetworkState(const AbyssProcessor& actual, const AbyssProcessor& expected)
{
    EXPECT_TRUE(actual.delayBufferLeft == expected.delayBufferLeft);
    EXPECT_TRUE(actual.delayBufferRight == expected.delayBufferRight);
    EXPECT_EQ(actual.delayWritePosition, expected.delayWritePosition);
    EXPECT_TRUE(actual.combBuffersLeft == expected.combBuffersLeft);
    EXPECT_TRUE(actual.combBuffersRight == expected.combBuffersRight);
    EXPECT_EQ(actual.combPositions, expected.combPositions);
    EXPECT_EQ(actual.combFilterLeft, expected.combFilterLeft);
    EXPECT_EQ(actual.combFilterRight, expected.combFilterRight);
    EXPECT_TRUE(actual.allpassBuffersLeft == expected.allpassBuffersLeft);
    EXPECT_TRUE(actual.allpassBuffersRight == expected.allpassBuffersRight);
    EXPECT_EQ(actual.allpassPositions, expected.allpassPositions);
}

// Mixed sizes, including 1 and 4096, so block boundaries fall at varied points within every line.
const std::vector<int> unevenBlocks { 1, 64, 333, 4096, 7, 512 };

//==============================================================================
TEST(AbyssStage, PrepareSizesEveryLineForTheSampleRate)
{
    struct Case
    {
        double sampleRate;
        std::array<int, 4> combs;
        std::array<int, 2> allpasses;
        int preDelayLine;
    };

    // At 96000 Hz, 96000 × 0.0297 = 2851.2 truncates to 2851, plus one gives 2852.
    const Case cases[] = {
        { 44100.0, { 1310, 1637, 1813, 1928 }, { 221, 75 }, 4411 },
        { 48000.0, { 1426, 1781, 1973, 2098 }, { 241, 82 }, 4801 },
        { 96000.0, { 2852, 3562, 3946, 4196 }, { 481, 164 }, 9601 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sampleRate);
        const AbyssProcessor abyss = preparedAbyss(c.sampleRate);

        EXPECT_EQ(abyss.combSizes, c.combs);
        EXPECT_EQ(abyss.allpassSizes, c.allpasses);
        EXPECT_EQ(abyss.delayBufferSize, c.preDelayLine);
        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(abyss.combBuffersLeft[k].size(), static_cast<size_t>(c.combs[k]));
            EXPECT_EQ(abyss.combBuffersRight[k].size(), static_cast<size_t>(c.combs[k]));
        }
        for (size_t k = 0; k < 2; ++k)
        {
            EXPECT_EQ(abyss.allpassBuffersLeft[k].size(), static_cast<size_t>(c.allpasses[k]));
            EXPECT_EQ(abyss.allpassBuffersRight[k].size(), static_cast<size_t>(c.allpasses[k]));
        }
        EXPECT_EQ(abyss.delayBufferLeft.size(), static_cast<size_t>(c.preDelayLine));
        EXPECT_EQ(abyss.delayBufferRight.size(), static_cast<size_t>(c.preDelayLine));
    }
}

TEST(AbyssStage, SettingsFollowTheAmount)
{
    struct Case
    {
        float abyss;
        int delaySamples;
        float feedback;
        double dampingHz;
        float wetLevel;
    };

    // These values come out exact in their precision, so they are compared exactly.
    const Case cases[] = {
        { 0.0f, 441, 0.3f, 8000.0, 0.0f },
        { 50.0f, 1984, 0.625f, 5000.0, 0.4f },
        { 100.0f, 3528, 0.95f, 2000.0, 0.8f },
    };

    // At 44100 Hz, amounts 0, 50 and 100 give pre-delays of 0.01, 0.045 and 0.08 s: 441, 1984
    // (from 1984.5) and 3528 samples.
    AbyssProcessor abyss = preparedAbyss(44100.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.abyss);
        abyss.setAmount(c.abyss);
        EXPECT_EQ(abyss.delaySamples, c.delaySamples);
        EXPECT_EQ(abyss.feedback, c.feedback);
        EXPECT_EQ(abyss.dampingHz, c.dampingHz);
        EXPECT_EQ(abyss.allpassGain, 0.5f);
        EXPECT_EQ(abyss.wetLevel, c.wetLevel);
    }
}

TEST(AbyssStage, ImpulseAtFullAmountFirstReturnsThroughTheShortestComb)
{
    AbyssProcessor abyss = preparedAbyss(44100.0);
    auto audio = harness::impulse(2, 6000);
    // Only the left channel keeps the impulse. The right is cleared, so any signal found there
    // came across from the left.
    audio.clear(1, 0, 6000);
    processInBlocks(abyss, audio, 100.0f, unevenBlocks);

    // Pre-delay 3528 plus the first comb's 1310 samples; the comb average and
    // the two all-passes leave 0.25 * 0.25 of it, scaled by the wet level 0.8.
    EXPECT_EQ(audio.getSample(0, 0), 1.0f);
    for (int i = 1; i <= 4837; ++i)
        ASSERT_EQ(audio.getSample(0, i), 0.0f) << "sample " << i;
    // Traced through the model: the comb returns 1 at sample 4838 and the average gives 0.25. The
    // first all-pass outputs −0.5 × 0.25 = −0.125, and the second outputs −0.5 × −0.125 = 0.0625.
    // Then 0.8 × 0.0625 = 0.05, and the dry signal adds 0 there.
    EXPECT_EQ(audio.getSample(0, 4838), 0.05f);

    EXPECT_EQ(audio.getMagnitude(1, 0, 6000), 0.0f) << "the sides must never exchange signal";
}

TEST(AbyssStage, WholeRunsMatchTheModelSampleForSample)
{
    struct Case
    {
        double sampleRate;
        float abyss;
    };

    // At 100 Hz, for example, the second all-pass gets 100 × 0.0017 = 0.17, truncated to 0 plus
    // one: a single-sample line.
    const Case cases[] = {
        { 44100.0, 0.0f }, { 44100.0, 50.0f }, { 44100.0, 100.0f },
        { 48000.0, 73.1f }, { 96000.0, 100.0f }, { 22050.0, 20.0f },
        // Rates so low that some lines are only a few samples long, so that a
        // stretch between two wraps holds fewer than four samples, or four and
        // a few left over.
        { 100.0, 0.0f }, { 150.0, 100.0f }, { 1000.0, 40.0f }, { 2500.0, 100.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, abyss " << c.abyss);
        AbyssProcessor abyss = preparedAbyss(c.sampleRate);
        const auto input = harness::noise(2, 20000, 0.8f, 21);
        auto output = input;
        processInBlocks(abyss, output, c.abyss, unevenBlocks);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(channelOf(output, channel), abyssModel(channelOf(input, channel), c.sampleRate, c.abyss))
                << "channel " << channel;
    }
}

TEST(AbyssStage, IdenticalChannelsGiveIdenticalOutputs)
{
    AbyssProcessor abyss = preparedAbyss(48000.0);
    auto audio = harness::noise(2, 10000, 0.5f, 2);
    // Right is made a copy of left, so equal outputs require both sides to use the same line
    // lengths and settings.
    audio.copyFrom(1, 0, audio, 0, 0, 10000);
    processInBlocks(abyss, audio, 85.0f, unevenBlocks);

    EXPECT_EQ(channelOf(audio, 0), channelOf(audio, 1));
}

TEST(AbyssStage, AtZeroTheInputPassesUnchangedWhileTheLinesFill)
{
    AbyssProcessor abyss = preparedAbyss(44100.0);
    const auto input = harness::noise(2, 8000, 0.5f, 8);
    auto output = input;
    // At amount 0 the wet level is 0, so the output must equal the input exactly even though the
    // lines keep taking in signal.
    processInBlocks(abyss, output, 0.0f, unevenBlocks);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(channelOf(output, channel), channelOf(input, channel));

    // What went in at 0 rings on once the amount is raised; a network that
    // was never fed stays silent.
    AbyssProcessor neverFed = preparedAbyss(44100.0);
    auto tail = silence(2, 2048);
    auto nothing = silence(2, 2048);
    processInBlocks(abyss, tail, 100.0f, { 512 });
    processInBlocks(neverFed, nothing, 100.0f, { 512 });

    EXPECT_GT(tail.getMagnitude(0, 0, 2048), 0.0f);
    EXPECT_GT(tail.getMagnitude(1, 0, 2048), 0.0f);
    // This overload measures every channel over the range, so it checks both sides of neverFed at
    // once.
    EXPECT_EQ(nothing.getMagnitude(0, 2048), 0.0f);
}

TEST(AbyssStage, MonoBufferRunsTheRightSideOnTheSameInputAndDiscardsIt)
{
    AbyssProcessor abyss = preparedAbyss(44100.0);
    const auto input = harness::noise(1, 12000, 0.5f, 12);
    auto output = input;
    // A one-channel buffer still drives the right side with the left's input, so both sides end in
    // identical states, and the output matches the model for one side.
    processInBlocks(abyss, output, 90.0f, unevenBlocks);

    EXPECT_EQ(channelOf(output, 0), abyssModel(channelOf(input, 0), 44100.0, 90.0f));
    EXPECT_TRUE(abyss.delayBufferRight == abyss.delayBufferLeft);
    EXPECT_TRUE(abyss.combBuffersRight == abyss.combBuffersLeft);
    EXPECT_EQ(abyss.combFilterRight, abyss.combFilterLeft);
    EXPECT_TRUE(abyss.allpassBuffersRight == abyss.allpassBuffersLeft);
}

TEST(AbyssStage, ChannelsBeyondTheSecondAreLeftAlone)
{
    AbyssProcessor abyss = preparedAbyss(44100.0);
    const auto input = harness::noise(3, 6000, 0.5f, 13);
    auto output = input;
    processInBlocks(abyss, output, 100.0f, { 512 });

    // Only the first two channels belong to the network; the third must come out bit-identical.
    EXPECT_EQ(channelOf(output, 2), channelOf(input, 2));
}

//==============================================================================
class AbyssStageWithTail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto audio = harness::noise(2, 7000, 0.5f, 17);
        // 7000 samples at amount 100 exceed the longest first return, 3528 pre-delay plus 1928
        // comb samples, so every line holds tail.
        processInBlocks(abyss, audio, 100.0f, { 700 });
    }

    // Initialised when the fixture is constructed, before SetUp runs.
    AbyssProcessor abyss = preparedAbyss(44100.0);
};

TEST_F(AbyssStageWithTail, SecondPrepareKeepsTheLinesAndRestartsPositionsAndFilters)
{
    const AbyssProcessor before = abyss;

    // Same rate, new block size: the lines keep their contents, the positions and comb filter
    // states go back to 0, and the settings stay as they were.
    abyss.prepare(44100.0, 256);

    EXPECT_TRUE(abyss.delayBufferLeft == before.delayBufferLeft);
    EXPECT_TRUE(abyss.delayBufferRight == before.delayBufferRight);
    EXPECT_TRUE(abyss.combBuffersLeft == before.combBuffersLeft);
    EXPECT_TRUE(abyss.combBuffersRight == before.combBuffersRight);
    EXPECT_TRUE(abyss.allpassBuffersLeft == before.allpassBuffersLeft);
    EXPECT_TRUE(abyss.allpassBuffersRight == before.allpassBuffersRight);

    EXPECT_EQ(abyss.delayWritePosition, 0);
    EXPECT_EQ(abyss.combPositions, (std::array<int, 4> {}));
    EXPECT_EQ(abyss.allpassPositions, (std::array<int, 2> {}));
    EXPECT_EQ(abyss.combFilterLeft, (std::array<float, 4> {}));
    EXPECT_EQ(abyss.combFilterRight, (std::array<float, 4> {}));

    EXPECT_EQ(abyss.delaySamples, before.delaySamples);
    EXPECT_EQ(abyss.feedback, before.feedback);
    EXPECT_EQ(abyss.dampingHz, before.dampingHz);
    EXPECT_EQ(abyss.wetLevel, before.wetLevel);
}

TEST_F(AbyssStageWithTail, NewSampleRateResizesLinesKeepingTheirStart)
{
    const AbyssProcessor before = abyss;

    // Going from 44100 to 48000 Hz, the first comb grows from 1310 to 1426 samples. Its first 1310
    // samples keep their contents and the 116 new ones are zero.
    abyss.prepare(48000.0, 512);

    const auto& grown = abyss.combBuffersLeft[0];
    const auto& old = before.combBuffersLeft[0];
    ASSERT_EQ(grown.size(), 1426u);
    EXPECT_TRUE(std::equal(old.begin(), old.end(), grown.begin()));
    EXPECT_TRUE(std::all_of(grown.begin() + 1310, grown.end(), [](float x) { return x == 0.0f; }));

    // At 22050 Hz it shrinks to 655 samples (22050 × 0.0297 = 654.885, truncated, plus one), still
    // holding the first 655 samples it had at 44100 Hz.
    abyss.prepare(22050.0, 512);

    const auto& shrunk = abyss.combBuffersLeft[0];
    ASSERT_EQ(shrunk.size(), 655u);
    EXPECT_TRUE(std::equal(shrunk.begin(), shrunk.end(), old.begin()));
}

TEST_F(AbyssStageWithTail, ZeroLengthBlockChangesNothing)
{
    const AbyssProcessor before = abyss;
    auto empty = silence(2, 0);

    // setAmount changes only settings, which expectSameNetworkState does not compare.
    abyss.setAmount(100.0f);
    abyss.process(empty);

    expectSameNetworkState(abyss, before);
}

TEST_F(AbyssStageWithTail, BufferWithoutChannelsRunsTheNetworkOnSilence)
{
    // The copy runs on 3000 samples of real silence. A buffer with no channels but 3000 samples
    // must advance the original to exactly the same state.
    AbyssProcessor fedSilence = abyss;
    auto quiet = silence(2, 3000);
    processInBlocks(fedSilence, quiet, 100.0f, { 3000 });

    juce::AudioBuffer<float> noChannels(0, 3000);
    abyss.setAmount(100.0f);
    abyss.process(noChannels);

    expectSameNetworkState(abyss, fedSilence);
}
} // namespace
