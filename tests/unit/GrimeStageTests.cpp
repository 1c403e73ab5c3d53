#include "PluginProcessor.h"
#include "parameters/ParameterIDs.h"
#include "unit/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
using harness::channelOf;

// One channel of the Grime step from its formulas, written apart from the
// stage's own code so that the two cannot share a slip. Both channels run the
// same schedule, so each channel gets its own copy of the model.
struct GrimeModel
{
    double counter = 0.0;
    float held = 0.0f;

    std::vector<float> process(const std::vector<float>& input, float grimeValue)
    {
        const float f = grimeValue / 100.0f;
        const float drive = f < 0.01f ? 0.0f : 50.0f * f;
        double bits = 16.0;
        double period = 1.0;
        if (f >= 0.7f)
        {
            const float g = (f - 0.7f) / 0.3f;
            bits = 10.0 - 6.0 * static_cast<double>(g);
            period = 5.0 + 30.0 * static_cast<double>(g);
        }
        else if (f >= 0.3f)
        {
            const float g = (f - 0.3f) / 0.4f;
            bits = 16.0 - 6.0 * static_cast<double>(g);
            period = 1.0 + 4.0 * static_cast<double>(g);
        }
        const double levels = std::pow(2.0, std::max(bits, 2.0));

        std::vector<float> output;
        for (float x : input)
        {
            const double next = counter + 1.0;
            if (next >= period)
            {
                if (drive > 0.0f)
                    x = ((drive + 1.0f) * x) / (std::abs(x) * drive + 1.0f);
                held = static_cast<float>(std::round(static_cast<double>(x) * levels) / levels);
            }
            output.push_back(held);
            counter = next >= period ? next - period : next;
        }
        return output;
    }
};

// At 1 kHz the chain at its defaults shows the Grime step alone: Melt at 0 is
// then an exact three-sample delay (the read lands on whole samples and the
// 20 kHz lowpass is wide open), Abyss at 0 adds nothing and mix 100 with both
// gains at 50 passes the stages' output unchanged.
class GrimeStep : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 1000.0;
    static constexpr int meltDelay = 3;

    explicit GrimeStep(int numChannels = 2)
        : processor(harness::makePrepared(sampleRate, 512, numChannels)), fed(static_cast<size_t>(numChannels))
    {
    }

    juce::AudioBuffer<float> feed(const juce::AudioBuffer<float>& block, float grime)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
        {
            const auto samples = channelOf(block, channel);
            auto& history = fed[static_cast<size_t>(channel)];
            history.insert(history.end(), samples.begin(), samples.end());
        }

        juce::AudioBuffer<float> output(block);
        harness::setPlain(*processor, ParameterIDs::grime, grime);
        harness::process(*processor, output);
        return output;
    }

    // What the Grime step was given during the last `numSamples` samples fed.
    std::vector<float> grimeInput(int channel, int numSamples) const
    {
        const auto& history = fed[static_cast<size_t>(channel)];
        const int end = static_cast<int>(history.size()) - meltDelay;
        std::vector<float> input;
        for (int n = end - numSamples; n < end; ++n)
            input.push_back(n < 0 ? 0.0f : history[static_cast<size_t>(n)]);
        return input;
    }

    std::unique_ptr<ZorlupFXAudioProcessor> processor;
    std::vector<std::vector<float>> fed;
};

juce::AudioBuffer<float> bothChannels(const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer(2, static_cast<int>(samples.size()));
    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom(channel, 0, samples.data(), buffer.getNumSamples());
    return buffer;
}

// Where the held value changes. With inputs that differ at every renewal these
// are exactly the renewals, the first one at index 0 aside.
std::vector<int> renewalIndices(const std::vector<float>& output, int count)
{
    std::vector<int> indices;
    for (int i = 1; i < static_cast<int>(output.size()) && static_cast<int>(indices.size()) < count; ++i)
        if (output[static_cast<size_t>(i)] != output[static_cast<size_t>(i - 1)])
            indices.push_back(i);
    return indices;
}

constexpr float step16 = 1.0f / 65536.0f;

//==============================================================================
TEST_F(GrimeStep, SettingsFollowTheCurve)
{
    struct Case
    {
        float grime;
        float drive;
        double period, bits;
        double tolerance; // 0 where the curve's arithmetic lands exactly on the value
    };

    const Case cases[] = {
        { 0.0f, 0.0f, 1.0, 16.0, 0.0 },     { 0.9f, 0.0f, 1.0, 16.0, 0.0 },    { 1.0f, 0.5f, 1.0, 16.0, 0.0 },
        { 30.0f, 15.0f, 1.0, 16.0, 0.0 },   { 70.0f, 35.0f, 5.0, 10.0, 0.0 },  { 100.0f, 50.0f, 35.0, 4.0, 0.0 },
        { 45.0f, 22.5f, 2.5, 13.75, 1e-5 }, { 50.0f, 25.0f, 3.0, 13.0, 1e-5 }, { 85.0f, 42.5f, 20.0, 7.0, 1e-5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.grime);
        feed(bothChannels({ 0.0f }), c.grime);
        EXPECT_FLOAT_EQ(processor->grimeDrive, c.drive);
        EXPECT_NEAR(processor->grimeHoldPeriod, c.period, c.tolerance);
        EXPECT_NEAR(processor->grimeBitDepth, c.bits, c.tolerance);
    }
}

TEST_F(GrimeStep, AtZeroEverySampleIsRoundedToTheNearest65536thHalvesAwayFromZero)
{
    struct Case
    {
        float input, expected;
    };

    // No clipping: values beyond full scale are rounded like the rest.
    const Case cases[] = {
        { 0.5f * step16, step16 },           { -0.5f * step16, -step16 },         { 1.5f * step16, 2.0f * step16 },
        { 2.5f * step16, 3.0f * step16 },    { -2.5f * step16, -3.0f * step16 },  { 0.49f * step16, 0.0f },
        { 0.75f * step16, step16 },          { -1.25f * step16, -step16 },        { 0.7f, 45875.0f * step16 },
        { 1.0f, 1.0f },                      { 1.0f + 0.5f * step16, 1.0f + step16 },
        { -3.0f - 0.5f * step16, -3.0f - step16 },
    };

    std::vector<float> input;
    for (const auto& c : cases)
        input.push_back(c.input);
    input.resize(input.size() + meltDelay, 0.0f);

    const auto output = feed(bothChannels(input), 0.0f);

    for (int channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(output.getSample(channel, static_cast<int>(i) + meltDelay), cases[i].expected)
                << "input " << cases[i].input / step16 << "/65536, channel " << channel;
}

TEST_F(GrimeStep, AtFullAmountSaturatesHardAndKeepsSixteenLevels)
{
    struct Case
    {
        float input, expected;
    };

    // Drive 50 and steps of 1/16, e.g. 0.5 saturates to 25.5 / 26 and rounds up to 1.
    const Case cases[] = {
        { 1.0f, 1.0f },     { 0.5f, 1.0f },      { -0.5f, -1.0f }, { 0.1f, 0.875f },
        { 0.01f, 0.3125f }, { 0.005f, 0.1875f }, { 4.0f, 1.0f },   { 0.0f, 0.0f },
    };

    // One held value per 35-sample run: the first renewal after prepare is
    // at sample 34, which sees input sample 31.
    std::vector<float> input;
    for (const auto& c : cases)
        input.insert(input.end(), 35, c.input);
    const auto output = feed(bothChannels(input), 100.0f);

    for (int m = 0; m < static_cast<int>(std::size(cases)); ++m)
        EXPECT_EQ(output.getSample(0, 34 + 35 * m), cases[m].expected) << "input " << cases[m].input;
}

TEST_F(GrimeStep, AtFullAmountTheOutputChangesOnlyEvery35Samples)
{
    // The sign flips every sample, and the renewals fall on samples of
    // alternating parity, so every renewal shows as a change.
    std::vector<float> input;
    for (int n = 0; n < 500; ++n)
        input.push_back(n % 2 == 0 ? 0.5f : -0.5f);
    const auto output = channelOf(feed(bothChannels(input), 100.0f), 0);

    for (int i = 0; i < 34; ++i)
        EXPECT_EQ(output[static_cast<size_t>(i)], 0.0f) << i;
    EXPECT_EQ(renewalIndices(output, 20),
              (std::vector<int> { 34, 69, 104, 139, 174, 209, 244, 279, 314, 349, 384, 419, 454, 489 }));

    const auto noisy = channelOf(feed(harness::noise(2, 500, 0.9f, 31), 100.0f), 0);
    // 500 samples left the counter at 500 mod 35 = 10.
    GrimeModel model { 10.0, output.back() };
    EXPECT_EQ(noisy, model.process(grimeInput(0, 500), 100.0f));
}

TEST_F(GrimeStep, At70RightAfterPrepareTheFirstRenewalIsAtSample4)
{
    const auto output = channelOf(feed(harness::noise(2, 40, 0.9f, 32), 70.0f), 0);
    const auto seen = grimeInput(0, 40);

    // Sample 3 already carries input, but the hold still shows the reset value.
    ASSERT_NE(seen[3], 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(output[static_cast<size_t>(i)], 0.0f) << i;
    EXPECT_NE(output[4], 0.0f);
    EXPECT_EQ(renewalIndices(output, 3), (std::vector<int> { 4, 9, 14 }));
    EXPECT_EQ(output, GrimeModel {}.process(seen, 70.0f));
}

TEST_F(GrimeStep, FractionalPeriodSpreadsTheUpdates)
{
    // A block at 0 leaves the counter at 0 and fills the pipeline with signal.
    feed(harness::noise(2, 20, 0.9f, 33), 0.0f);
    ASSERT_EQ(processor->grimeHoldCounter, 0.0);

    const auto output = channelOf(feed(harness::noise(2, 16, 0.9f, 34), 45.0f), 0);

    EXPECT_NEAR(processor->grimeHoldPeriod, 2.5, 1e-5);
    EXPECT_EQ(renewalIndices(output, 6), (std::vector<int> { 2, 4, 7, 9, 12, 14 }));
}

TEST_F(GrimeStep, ShrinkingPeriodRenewsEverySampleUntilTheCounterIsBelowIt)
{
    feed(harness::noise(2, 20, 0.9f, 35), 100.0f);
    ASSERT_EQ(processor->grimeHoldCounter, 20.0);
    GrimeModel model { 20.0, processor->grimeHeldLeft };

    // P = 5: the counter falls by 4 per sample, 20 -> 16 -> 12 -> 8 -> 4 -> 0,
    // so samples 0 to 4 all renew; then one renewal every 5 samples.
    const auto output = channelOf(feed(harness::noise(2, 16, 0.9f, 36), 70.0f), 0);

    EXPECT_NE(output[0], model.held);
    EXPECT_EQ(renewalIndices(output, 7), (std::vector<int> { 1, 2, 3, 4, 9, 14 }));
    EXPECT_EQ(output, model.process(grimeInput(0, 16), 70.0f));
    EXPECT_EQ(processor->grimeHoldCounter, 1.0);
}

TEST_F(GrimeStep, PeriodOfOneRenewsEverySampleWhateverTheCounterHolds)
{
    feed(harness::noise(2, 20, 0.9f, 37), 100.0f);

    const auto block = harness::noise(2, 64, 0.9f, 38);
    const auto output = channelOf(feed(block, 10.0f), 0);

    GrimeModel model { 20.0, 0.0f };
    EXPECT_EQ(output, model.process(grimeInput(0, 64), 10.0f));
    EXPECT_EQ(processor->grimeHoldCounter, 20.0) << "with P = 1 the counter neither grows nor falls";
}

TEST_F(GrimeStep, WholeRunsWithChangingAmountsMatchTheModel)
{
    struct Block
    {
        int length;
        float grime;
    };

    const Block blocks[] = {
        { 100, 100.0f }, { 37, 45.0f }, { 64, 70.0f }, { 13, 100.0f }, { 50, 0.0f }, { 200, 85.0f },
        { 1, 30.0f },    { 77, 100.0f }, { 90, 5.0f }, { 311, 57.3f }, { 3, 99.9f }, { 128, 71.2f },
    };

    GrimeModel models[2];
    juce::int64 seed = 40;
    for (const auto& b : blocks)
    {
        SCOPED_TRACE(testing::Message() << b.length << " samples at " << b.grime);
        const auto output = feed(harness::noise(2, b.length, 1.3f, seed++), b.grime);
        // The parameter keeps its own nearest value on its grid, which need
        // not be the float literal that was asked for.
        const float applied = harness::getPlain(*processor, ParameterIDs::grime);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(channelOf(output, channel), models[channel].process(grimeInput(channel, b.length), applied));
    }
}

TEST_F(GrimeStep, ZeroLengthBlockKeepsTheCounterAndBufferWithoutChannelsOnlyAdvancesIt)
{
    feed(harness::noise(2, 20, 0.9f, 50), 100.0f);
    const float heldLeft = processor->grimeHeldLeft;
    const float heldRight = processor->grimeHeldRight;

    feed(juce::AudioBuffer<float>(2, 0), 100.0f);
    EXPECT_EQ(processor->grimeHoldCounter, 20.0);

    feed(juce::AudioBuffer<float>(0, 10), 100.0f);
    EXPECT_EQ(processor->grimeHoldCounter, 30.0);
    feed(juce::AudioBuffer<float>(0, 30), 100.0f);
    EXPECT_EQ(processor->grimeHoldCounter, 25.0) << "wraps at the period like a running hold";

    EXPECT_EQ(processor->grimeHeldLeft, heldLeft);
    EXPECT_EQ(processor->grimeHeldRight, heldRight);
}

TEST_F(GrimeStep, PrepareResetsTheHoldButNotTheSettings)
{
    feed(harness::noise(2, 50, 0.9f, 51), 100.0f);
    ASSERT_NE(processor->grimeHeldLeft, 0.0f);

    processor->prepareToPlay(sampleRate, 512);

    EXPECT_EQ(processor->grimeHoldCounter, 0.0);
    EXPECT_EQ(processor->grimeHeldLeft, 0.0f);
    EXPECT_EQ(processor->grimeHeldRight, 0.0f);
    EXPECT_EQ(processor->grimeHoldPeriod, 35.0);
    EXPECT_EQ(processor->grimeBitDepth, 4.0);
    EXPECT_EQ(processor->grimeDrive, 50.0f);
}

class MonoGrimeStep : public GrimeStep
{
protected:
    MonoGrimeStep() : GrimeStep(1) {}
};

TEST_F(MonoGrimeStep, UsesOnlyTheLeftHold)
{
    const auto output = channelOf(feed(harness::noise(1, 300, 0.9f, 60), 85.0f), 0);

    EXPECT_EQ(output, GrimeModel {}.process(grimeInput(0, 300), 85.0f));
    EXPECT_NE(processor->grimeHeldLeft, 0.0f);
    EXPECT_EQ(processor->grimeHeldRight, 0.0f);
}
} // namespace
