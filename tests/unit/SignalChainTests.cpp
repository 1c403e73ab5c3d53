// The chain around the stages: gains, the dry path, the blend and the level.

#include "PluginProcessor.h"
#include "unit/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
// 480 samples is 10 ms at 48 kHz, which is also exactly one cycle of 100 Hz.
constexpr int blockSize = 480;

// The tests' model of the gain law, linear in decibels: 50 maps to 0 dB, which is 1.0. 0 maps to
// -12 dB, which is 10^-0.6 ≈ 0.251. 100 maps to +12 dB, which is ≈ 3.981.
float gainLaw(float value)
{
    const float dB = ((value - 50.0f) / 50.0f) * 12.0f;
    return std::pow(10.0f, dB / 20.0f);
}

// A full-scale sine of whole periods: 100 Hz at 48 kHz is 480 samples a cycle.
juce::AudioBuffer<float> fullScaleSine(int numChannels)
{
    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample(channel, i, std::sin(2.0f * juce::MathConstants<float>::pi * static_cast<float>(i) / blockSize));
    return buffer;
}

// Compares samples for exact equality. ASSERT_EQ stops at the first mismatch but returns only from
// this helper, so the calling loop goes on to its next case.
void expectSameSamples(const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ(actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ(actual.getNumSamples(), expected.getNumSamples());
    for (int channel = 0; channel < actual.getNumChannels(); ++channel)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ(actual.getSample(channel, i), expected.getSample(channel, i))
                << "channel " << channel << " sample " << i;
}
} // namespace

TEST(GainLaw, HitsMinusTwelveUnityAndPlusTwelveDecibels)
{
    EXPECT_EQ(gainLaw(50.0f), 1.0f);
    EXPECT_NEAR(gainLaw(0.0f), 0.251f, 0.0005f);
    EXPECT_NEAR(gainLaw(100.0f), 3.981f, 0.0005f);
}

// With mix at 0 only the dry copy reaches the output, so the gains are the
// only thing between input and output and can be checked to the bit.
TEST(SignalChain, DryPathCarriesBothGainsExactly)
{
    struct Case
    {
        float inputGain, outputGain;
    };
    // Each gain is tried alone at both ends and together at opposite ends. Every case leaves at
    // least one gain at unity.
    const Case cases[] = { { 0.0f, 50.0f }, { 50.0f, 50.0f }, { 100.0f, 50.0f }, { 50.0f, 0.0f }, { 50.0f, 100.0f }, { 100.0f, 0.0f } };

    for (const auto& c : cases)
    {
        // A fresh processor for each case, so nothing set or processed in an earlier case carries
        // over.
        auto processor = harness::makePrepared(sampleRate, blockSize);
        harness::setPlain(*processor, "mix", 0.0f);
        harness::setPlain(*processor, "inputGain", c.inputGain);
        harness::setPlain(*processor, "outputGain", c.outputGain);

        const auto input = harness::noise(2, blockSize);
        auto output = input;
        harness::process(*processor, output);

        auto expected = input;
        // The gains are applied as two separate multiplications, input gain first. Exact equality
        // therefore also requires the processor to multiply in that order.
        expected.applyGain(gainLaw(c.inputGain));
        expected.applyGain(gainLaw(c.outputGain));
        SCOPED_TRACE(testing::Message() << "in " << c.inputGain << " out " << c.outputGain);
        expectSameSamples(output, expected);
    }
}

TEST(SignalChain, MixZeroGivesTheInputBackWhileTheStagesRun)
{
    auto processor = harness::makePrepared(sampleRate, blockSize);
    harness::setPlain(*processor, "mix", 0.0f);
    harness::setPlain(*processor, "melt", 80.0f);
    harness::setPlain(*processor, "grime", 90.0f);
    harness::setPlain(*processor, "abyss", 70.0f);

    // Twenty blocks of near-full-scale noise with a different seed each, while melt, grime and
    // abyss are set high. Every output must still equal its input exactly.
    for (int block = 0; block < 20; ++block)
    {
        const auto input = harness::noise(2, blockSize, 0.9f, block + 1);
        auto output = input;
        harness::process(*processor, output);
        expectSameSamples(output, input);
    }

    // An advanced write position shows that the melt stage really ran while mix was 0.
    EXPECT_GT(processor->meltProcessor.writePosition, 0);
}

TEST(SignalChain, PublishesTheRmsOfTheBlockAfterOutputGain)
{
    auto processor = harness::makePrepared(sampleRate, blockSize);
    harness::setPlain(*processor, "mix", 0.0f);

    auto sine = fullScaleSine(2);
    harness::process(*processor, sine);
    EXPECT_NEAR(processor->outputRms.load(), 0.70710678f, 0.0005f);

    harness::setPlain(*processor, "outputGain", 100.0f);
    auto louder = fullScaleSine(2);
    harness::process(*processor, louder);
    // At output gain 100 the expected RMS is 0.7071 × 3.981 ≈ 2.815, so the tolerance is wider
    // than at unity.
    EXPECT_NEAR(processor->outputRms.load(), 0.70710678f * gainLaw(100.0f), 0.002f);
}

TEST(SignalChain, EmptyBlockPublishesZero)
{
    auto processor = harness::makePrepared(sampleRate, blockSize);
    auto sine = fullScaleSine(2);
    harness::process(*processor, sine);
    ASSERT_GT(processor->outputRms.load(), 0.0f);

    // A zero-sample block. The ASSERT above proves the meter was non-zero, so reading 0 shows it
    // was reset rather than left from the last block.
    juce::AudioBuffer<float> empty(2, 0);
    harness::process(*processor, empty);
    EXPECT_EQ(processor->outputRms.load(), 0.0f);
}

TEST(SignalChain, MonoBufferIsProcessedOnItsOneChannel)
{
    // A one-channel processor with mono buses, which makePrepared chooses when numChannels is 1.
    auto processor = harness::makePrepared(sampleRate, blockSize, 1);
    harness::setPlain(*processor, "mix", 0.0f);
    harness::setPlain(*processor, "inputGain", 75.0f);

    auto sine = fullScaleSine(1);
    harness::process(*processor, sine);

    const float gain = gainLaw(75.0f);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ(sine.getSample(0, i), fullScaleSine(1).getSample(0, i) * gain);
    EXPECT_NEAR(processor->outputRms.load(), 0.70710678f * gain, 0.001f);
}

TEST(SignalChain, MidiPassesUntouched)
{
    auto processor = harness::makePrepared(sampleRate, blockSize);
    juce::MidiBuffer midi;
    // One note-on at sample 10. Afterwards the buffer must still hold exactly one event, and it
    // must still be a note-on.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 10);
    auto audio = harness::noise(2, blockSize);

    processor->processBlock(audio, midi);

    ASSERT_EQ(midi.getNumEvents(), 1);
    EXPECT_TRUE((*midi.begin()).getMessage().isNoteOn());
}
