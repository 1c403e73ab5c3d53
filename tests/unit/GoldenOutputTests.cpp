// Fingerprints of the chain's output at a table of settings. Any change to the
// arithmetic (reordering, fusing, vectorising differently) shows up here as a
// different hash, so speed work can prove it kept every sample identical.
//
// To print the table after an intended change of sound:
//   ZORLUP_PRINT_GOLDEN=1 ./ZorlupUnitTests --gtest_filter='GoldenOutput*'

#include "PluginProcessor.h"
#include "unit/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// One row of the table: where and how to render, the six parameter values in plain units, whether
// to move the amounts during the render, and the hash that render must produce.
struct GoldenCase
{
    const char* name;
    double sampleRate;
    int numChannels;
    int blockSize;
    float melt, grime, abyss, mix, inputGain, outputGain;
    bool automate;
    juce::uint64 expectedHash;
};

// A test signal that touches every stage: a slow sweep, noise bursts and
// isolated clicks, different on the two channels.
float testSignal(int channel, int index, double sampleRate)
{
    // The phase term grows with t squared, so the sweep climbs from 80 Hz at an instantaneous rate
    // of 80 + 1800 t Hz; channel 1 also starts one radian ahead.
    const double t = index / sampleRate;
    const double sweep = std::sin(2.0 * juce::MathConstants<double>::pi * (80.0 + 900.0 * t) * t + channel);
    // Integer division splits the signal into spans of 4410 samples, and every third span carries
    // a sinusoid stepping 1.3 radians per sample on channel 0 and 2.0 on channel 1.
    const double burst = ((index / 4410) % 3 == 0) ? 0.3 * std::sin(index * (1.3 + 0.7 * channel)) : 0.0;
    // Clicks land 17 samples into each 11025-sample span on channel 0 and 34 samples in on channel
    // 1, e.g. at 17, 11042, 22067 on the left.
    const double click = (index % 11025 == 17 * (channel + 1)) ? 0.9 : 0.0;
    return static_cast<float>(0.5 * sweep + burst + click);
}

// Hashes the raw bit pattern of each float, low byte first, so any bit change counts, including
// between 0.0 and -0.0. Taking the running hash as input lets blocks and channels chain into one
// value.
juce::uint64 fnv1a(juce::uint64 hash, const float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        juce::uint32 bits;
        // Copying the bytes reads the float's bits without breaking aliasing rules.
        std::memcpy(&bits, samples + i, sizeof(bits));
        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The three amounts move at different rates and wrap below 100. For example, block 14 of
// "automated stereo" gets offset 18.2, giving melt 38.2, grime 39.1 and abyss 67.3. Mix and both
// gains never move.
void applySettings(ZorlupFXAudioProcessor& processor, const GoldenCase& c, float automationOffset)
{
    harness::setPlain(processor, "melt", std::fmod(c.melt + automationOffset, 100.0f));
    harness::setPlain(processor, "grime", std::fmod(c.grime + automationOffset * 0.5f, 100.0f));
    harness::setPlain(processor, "abyss", std::fmod(c.abyss + automationOffset * 1.5f, 100.0f));
    harness::setPlain(processor, "mix", c.mix);
    harness::setPlain(processor, "inputGain", c.inputGain);
    harness::setPlain(processor, "outputGain", c.outputGain);
}

// Renders two seconds of the test signal through a freshly prepared processor, one block at a
// time, and folds every output sample into a single hash.
juce::uint64 renderHash(const GoldenCase& c)
{
    constexpr double seconds = 2.0;
    // At 44100 Hz this is 88200 samples, which with 512-sample blocks gives 172 full blocks and a
    // last block of 136.
    const int totalSamples = static_cast<int>(seconds * c.sampleRate);
    auto processor = harness::makePrepared(c.sampleRate, c.blockSize, c.numChannels);
    applySettings(*processor, c, 0.0f);

    // The standard 64-bit FNV-1a offset basis.
    juce::uint64 hash = 14695981039346656037ull;
    juce::AudioBuffer<float> block(c.numChannels, c.blockSize);

    for (int start = 0, blockIndex = 0; start < totalSamples; start += c.blockSize, ++blockIndex)
    {
        const int length = juce::jmin(c.blockSize, totalSamples - start);
        // The last block may be shorter. Reusing the allocation without keeping content is enough
        // because every sample is rewritten just below.
        block.setSize(c.numChannels, length, false, false, true);
        for (int channel = 0; channel < c.numChannels; ++channel)
            for (int i = 0; i < length; ++i)
                block.setSample(channel, i, testSignal(channel, start + i, c.sampleRate));

        // Settings are applied again on blocks 0, 7, 14 and so on. The offset cycles through 0 to
        // 63.7 in steps of 1.3, and block 0 repeats the initial settings.
        if (c.automate && blockIndex % 7 == 0)
            applySettings(*processor, c, static_cast<float>(blockIndex % 50) * 1.3f);

        // Processing runs in place, so the buffer now holds the output that is hashed.
        harness::process(*processor, block);
        for (int channel = 0; channel < c.numChannels; ++channel)
            hash = fnv1a(hash, block.getReadPointer(channel), length);
    }

    return hash;
}

// Odd block sizes such as 1, 31, 97, 333 and 777 make the final block partial and split the test
// signal's events across block edges.
const GoldenCase goldenCases[] = {
    // name                sr        ch  block  melt grime abyss mix   in    out   automate hash
    { "defaults",          44100.0,  2,  512,   0,   0,    0,    100,  50,   50,   false, 0xc8537e7ca579f8f5ull },
    { "all zero",          48000.0,  2,  256,   0,   0,    0,    0,    0,    0,    false, 0x9014fd884f513685ull },
    { "all max",           48000.0,  2,  480,   100, 100,  100,  100,  100,  100,  false, 0x6783a2561fc5d640ull },
    { "mid",               48000.0,  2,  512,   50,  50,   50,   50,   50,   50,   false, 0x26741a4888985155ull },
    { "Clean",             44100.0,  2,  333,   0,   0,    0,    100,  50,   50,   false, 0xe2b1162c3e004639ull },
    { "Dark Tape",         44100.0,  2,  512,   45,  15,   30,   75,   50,   50,   false, 0x310112311cfcb985ull },
    { "Broken Radio",      48000.0,  2,  97,    20,  70,   10,   85,   50,   50,   false, 0x953e95912d670a41ull },
    { "Cosmic Void",       96000.0,  2,  1024,  10,  5,    90,   60,   50,   50,   false, 0x2fe3a5d7004c98f8ull },
    { "VHS Memories",      44100.0,  2,  64,    75,  25,   40,   80,   50,   50,   false, 0xc060bf4650cb5772ull },
    { "Demon Core",        48000.0,  2,  1,     50,  95,   60,   90,   50,   50,   false, 0x3de8961e8072f55bull },
    { "Ghost Freq",        88200.0,  2,  777,   35,  40,   70,   70,   50,   50,   false, 0x49000f57c82a2392ull },
    { "Midnight Haze",     44100.0,  2,  2048,  60,  10,   55,   65,   50,   50,   false, 0x3f7edfef0944ca92ull },
    { "mono mid",          44100.0,  1,  129,   50,  50,   50,   50,   50,   50,   false, 0x1f273ee04be1f4e9ull },
    { "mono max",          96000.0,  1,  31,    100, 100,  100,  100,  100,  100,  false, 0x6b4341ba7c6df94bull },
    { "automated stereo",  48000.0,  2,  113,   20,  30,   40,   70,   45,   55,   true,  0xb8be8b8e20bc219cull },
    { "automated mono",    44100.0,  1,  250,   70,  65,   25,   90,   60,   40,   true,  0x3933d079174f168bull },
};
} // namespace

TEST(GoldenOutput, EverySettingRendersTheRecordedSamples)
{
    // Any non-empty value switches to printing, and then no hash is checked.
    const bool printTable = juce::SystemStats::getEnvironmentVariable("ZORLUP_PRINT_GOLDEN", {}).isNotEmpty();

    for (const auto& c : goldenCases)
    {
        // Each case builds its own processor, so no state carries from one row to the next.
        const auto hash = renderHash(c);
        if (printTable)
            std::printf("%-18s 0x%016llxull\n", c.name, static_cast<unsigned long long>(hash));
        else
            EXPECT_EQ(hash, c.expectedHash) << c.name;
    }
}
