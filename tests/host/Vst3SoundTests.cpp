// The sound as a host hears it from the built VST3: every character knob does
// something, and nothing the host may do to the block shape breaks the output.

#include "common/AudioChecks.h"
#include "common/ExpectedPlugin.h"
#include "host/PluginHostFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> noiseBlock(int numSamples, juce::int64 seed)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(channel, i, random.nextFloat() - 0.5f);
    return buffer;
}

// Renders a second of noise at 48 kHz with one parameter set, after the others
// are put where the dry path alone would pass the input (melt delays it, so the
// reference is the same render with that knob at 0).
juce::AudioBuffer<float> renderWith(const juce::String& parameterName, float plainValue)
{
    constexpr int blockSize = 512;
    constexpr int numBlocks = 94;
    auto instance = host::loadVst3(48000.0, blockSize);
    if (instance == nullptr)
        return {};

    host::setPlain(*instance, parameterName, plainValue);
    host::prepare(*instance, 48000.0, blockSize);

    juce::AudioBuffer<float> rendered(2, blockSize * numBlocks);
    for (int block = 0; block < numBlocks; ++block)
    {
        auto audio = noiseBlock(blockSize, block + 1);
        host::process(*instance, audio);
        for (int channel = 0; channel < 2; ++channel)
            rendered.copyFrom(channel, block * blockSize, audio, channel, 0, blockSize);
    }
    return rendered;
}

double differenceEnergy(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double energy = 0.0;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double d = static_cast<double>(a.getSample(channel, i)) - b.getSample(channel, i);
            energy += d * d;
        }
    return energy / (a.getNumChannels() * a.getNumSamples());
}

using audioChecks::allFinite;
} // namespace

TEST(Vst3Sound, EachCharacterKnobAudiblyChangesTheOutput)
{
    const auto reference = renderWith("Melt", 0.0f);
    ASSERT_EQ(reference.getNumSamples(), 512 * 94);

    for (const char* knob : { "Melt", "Grime", "Abyss" })
    {
        const auto changed = renderWith(knob, 60.0f);
        ASSERT_EQ(changed.getNumSamples(), reference.getNumSamples());
        // -40 dB of difference against noise at about -11 dBFS is far above
        // any rounding and far below what a working stage does.
        EXPECT_GT(differenceEnergy(changed, reference), 1.0e-5) << knob;
        EXPECT_TRUE(allFinite(changed)) << knob;
    }
}

TEST(Vst3Sound, StaysFiniteAcrossRatesAndBlockSizesWhileAutomated)
{
    auto instance = host::loadVst3();
    ASSERT_NE(instance, nullptr);
    juce::Random random(7);
    const auto knobs = expected::parameterNames();

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const int blockSize : { 1, 64, 511, 4096 })
        {
            host::prepare(*instance, sampleRate, blockSize);
            const int numBlocks = juce::jmax(4, 8192 / blockSize);

            for (int block = 0; block < numBlocks; ++block)
            {
                if (block % 3 == 0)
                    host::setPlain(*instance, knobs[random.nextInt(6)], random.nextFloat() * 100.0f);

                auto audio = noiseBlock(blockSize, block);
                audio.applyGain(2.0f);
                host::process(*instance, audio);
                ASSERT_TRUE(allFinite(audio)) << sampleRate << " Hz, block " << blockSize << " #" << block;
                ASSERT_LT(audio.getMagnitude(0, blockSize), 100.0f);
            }
        }
    }
}
