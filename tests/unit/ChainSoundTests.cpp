// The whole chain as the host drives it: its sound at the defaults, what it
// does with unusable samples and unusual buffers, and that the audio thread
// never reaches the allocator.

#include "PluginProcessor.h"
#include "common/AllocationCounter.h"
#include "common/AudioChecks.h"
#include "unit/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
using harness::channelOf;
using harness::silence;

constexpr double twoPi = 6.283185307179586476925286766559;

// One set of parameter values, plus a name for test traces; the six values go to setAll in this
// order.
struct Settings
{
    const char* name;
    float melt, grime, abyss, mix, inputGain, outputGain;
};

void apply(ZorlupFXAudioProcessor& processor, const Settings& s)
{
    harness::setAll(processor, { s.melt, s.grime, s.abyss, s.mix, s.inputGain, s.outputGain });
}

const Settings allZero { "all 0", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
const Settings allFull { "all 100", 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f };
const Settings mixed { "mixed", 100.0f, 0.0f, 100.0f, 37.5f, 0.0f, 100.0f };
const Settings everyStageBusy { "every stage busy", 50.0f, 95.0f, 60.0f, 90.0f, 50.0f, 50.0f };

std::vector<Settings> extremesAndPresets()
{
    std::vector<Settings> all { allZero, allFull, mixed };
    // Static so that it outlives the returned Settings, whose name points into a preset's String
    // through toRawUTF8.
    static const PresetManager factory;
    for (const auto& p : factory.presets)
        all.push_back({ p.name.toRawUTF8(), p.melt, p.grime, p.abyss, p.mix, p.inputGain, p.outputGain });
    return all;
}

// Nearest multiple of 1/65536, halves away from zero.
float onSixteenBitGrid(float x) { return static_cast<float>(std::round(static_cast<double>(x) * 65536.0) / 65536.0); }

using audioChecks::allFinite;

//==============================================================================
TEST(ChainAtDefaults, ImpulseComesBackDelayedLowpassedAndOnTheSixteenBitGrid)
{
    auto processor = harness::makePrepared(44100.0, 600);
    auto audio = harness::impulse(2, 600);
    harness::process(*processor, audio);

    // 132.3 samples of delay split the impulse 0.7 / 0.3 over samples 132 and
    // 133, the 20 kHz lowpass smooths that, the quantiser rounds it.
    const double k = 1.0 - std::exp(-twoPi * 20000.0 / 44100.0);
    const double at132 = static_cast<double>(0.7f) * k;
    const double at133 = at132 + (static_cast<double>(0.3f) - at132) * k;

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ(audio.getMagnitude(channel, 0, 132), 0.0f);
        EXPECT_EQ(audio.getSample(channel, 132), onSixteenBitGrid(static_cast<float>(at132)));
        EXPECT_EQ(audio.getSample(channel, 133), onSixteenBitGrid(static_cast<float>(at133)));
    }
}

TEST(ChainAtDefaults, EqualsTheMeltDelayAndLowpassRoundedToSixteenBits)
{
    struct Case
    {
        double sampleRate;
        int numChannels;
    };

    // Mono and stereo at three rates. State carries over between blocks of varied length within a
    // case, including blocks of 1 and 77.
    for (const auto& c : { Case { 44100.0, 2 }, Case { 48000.0, 2 }, Case { 96000.0, 1 }, Case { 44100.0, 1 } })
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, " << c.numChannels << " channel(s)");
        auto processor = harness::makePrepared(c.sampleRate, 512, c.numChannels);
        MeltProcessor delayAndLowpass;
        delayAndLowpass.prepare(c.sampleRate);

        juce::int64 seed = 70;
        for (int length : { 512, 1, 300, 512, 77, 512, 512 })
        {
            auto audio = harness::noise(c.numChannels, length, 0.9f, seed++);
            auto expected = audio;
            harness::process(*processor, audio);
            // The reference MeltProcessor runs at amount 0 on the same blocks in the same order,
            // so its state stays in step with the chain's.
            delayAndLowpass.setAmount(0.0f);
            delayAndLowpass.process(expected);

            for (int channel = 0; channel < c.numChannels; ++channel)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ(audio.getSample(channel, i), onSixteenBitGrid(expected.getSample(channel, i)))
                        << "channel " << channel << ", sample " << i;
        }
    }
}

//==============================================================================
// Two instances get the same audio, except that one of them finds unusable
// samples where the other finds zeros.
class UnusableSamples : public ::testing::TestWithParam<int>
{
protected:
    static constexpr int blockSize = 256;

    int numChannels() const { return GetParam(); }

    // Each poison entry gives a sample index and a value. It is written into block 1 only, on
    // every channel, with 0 in the clean copy, so blocks 2 to 5 check that no trace lingers in any
    // stage. outputRms must match exactly too.
    void runWith(const Settings& settings, const std::vector<std::pair<int, float>>& poison)
    {
        auto poisoned = harness::makePrepared(48000.0, blockSize, numChannels());
        auto clean = harness::makePrepared(48000.0, blockSize, numChannels());
        apply(*poisoned, settings);
        apply(*clean, settings);

        for (int block = 0; block < 6; ++block)
        {
            SCOPED_TRACE(testing::Message() << settings.name << ", block " << block);
            auto toPoisoned = harness::noise(numChannels(), blockSize, 0.7f, 100 + block);
            auto toClean = toPoisoned;
            if (block == 1)
                for (const auto& [index, value] : poison)
                    for (int channel = 0; channel < numChannels(); ++channel)
                    {
                        toPoisoned.setSample(channel, index, value);
                        toClean.setSample(channel, index, 0.0f);
                    }

            harness::process(*poisoned, toPoisoned);
            harness::process(*clean, toClean);

            ASSERT_TRUE(allFinite(toPoisoned));
            for (int channel = 0; channel < numChannels(); ++channel)
                ASSERT_EQ(channelOf(toPoisoned, channel), channelOf(toClean, channel)) << "channel " << channel;
            EXPECT_EQ(poisoned->outputRms.load(), clean->outputRms.load());
        }
    }
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST_P(UnusableSamples, NaNAndInfinitiesCountAsSilenceAndLeaveNoTrace)
{
    const std::vector<std::pair<int, float>> poison { { 0, nan }, { 17, inf }, { 18, -inf }, { 200, nan }, { 255, inf } };
    for (const auto& settings : { allFull, mixed, everyStageBusy })
        runWith(settings, poison);
}

TEST_P(UnusableSamples, BlockOfNothingButNaNCountsAsSilence)
{
    std::vector<std::pair<int, float>> poison;
    for (int i = 0; i < blockSize; ++i)
        poison.push_back({ i, nan });
    runWith(allFull, poison);
}

// +12 dB is about ×3.98, and 3e38 × 3.98 ≈ 1.2e39 is beyond the float maximum of about 3.4e38, in
// both signs.
TEST_P(UnusableSamples, SampleThatInputGainDrivesPastTheFloatRangeCountsAsSilence)
{
    // 3e38 is finite; +12 dB of input gain makes it infinite.
    runWith(allFull, { { 5, 3.0e38f }, { 6, -3.0e38f } });
}

INSTANTIATE_TEST_SUITE_P(Buses, UnusableSamples, ::testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& param) { return param.param == 1 ? "Mono" : "Stereo"; });

//==============================================================================
TEST(ChainRealTime, ProcessBlockNeverAllocates)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    constexpr int preparedSize = 512;
    // Includes 0, 1 and sizes that do not divide 512, none larger than the prepared size.
    const int blockSizes[] = { 512, 1, 7, 64, 333, 0, 511, 512, 128, 2 };

    for (int numChannels : { 2, 1 })
    {
        auto processor = harness::makePrepared(44100.0, preparedSize, numChannels);
        const auto source = harness::noise(numChannels, preparedSize, 0.9f, 5);
        auto work = source;
        // The block buffers are views over work's channels and are built before counting starts,
        // so creating them is not counted.
        std::vector<juce::AudioBuffer<float>> blocks;
        blocks.reserve(std::size(blockSizes));
        for (int size : blockSizes)
            blocks.emplace_back(work.getArrayOfWritePointers(), numChannels, 0, size);
        juce::MidiBuffer midi;

        for (const auto& settings : extremesAndPresets())
        {
            SCOPED_TRACE(testing::Message() << settings.name << ", " << numChannels << " channel(s)");
            apply(*processor, settings);

            std::size_t allocations = 0;
            {
                // Only allocations made while counter exists are counted; extremesAndPresets and
                // apply run outside it.
                const AllocationCounter counter;
                for (int round = 0; round < 20; ++round)
                    for (auto& block : blocks)
                    {
                        // Restores the source before every call, so each block sees the same input
                        // rather than the last output; avoidReallocating reuses work's memory
                        // inside the counted region.
                        work.makeCopyOf(source, true);
                        processor->processBlock(block, midi);
                    }
                allocations = counter.count();
            }
            EXPECT_EQ(allocations, 0u);
        }
    }
}

TEST(ChainRealTime, BlockLargerThanPreparedSoundsLikeAnInstancePreparedForIt)
{
    for (int numChannels : { 2, 1 })
    {
        SCOPED_TRACE(testing::Message() << numChannels << " channel(s)");
        // small is prepared for 64 samples but gets blocks of up to 4096. It must match large,
        // prepared for 4096, bit for bit, and publish the same outputRms.
        auto small = harness::makePrepared(48000.0, 64, numChannels);
        auto large = harness::makePrepared(48000.0, 4096, numChannels);
        for (auto* processor : { small.get(), large.get() })
            apply(*processor, everyStageBusy);

        juce::int64 seed = 200;
        for (int length : { 64, 4096, 64, 3000, 65, 4096 })
        {
            auto audio = harness::noise(numChannels, length, 0.8f, seed++);
            auto reference = audio;
            harness::process(*small, audio);
            harness::process(*large, reference);

            for (int channel = 0; channel < numChannels; ++channel)
                ASSERT_EQ(channelOf(audio, channel), channelOf(reference, channel)) << length << " samples";
            EXPECT_EQ(small->outputRms.load(), large->outputRms.load());
        }
    }
}

//==============================================================================
// An instance with every stage busy: a tail in the reverb, a hold half way
// through its period, a sweep part way through its cycle.
class ChainWithState : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 44100.0;
    const Settings busy { "busy", 80.0f, 100.0f, 100.0f, 70.0f, 60.0f, 40.0f };

    // Both instances get the same 5017 samples, so they start each test in identical states. The
    // ASSERT checks that the chain is producing output.
    void SetUp() override
    {
        for (auto* processor : { subject.get(), twin.get() })
        {
            apply(*processor, busy);
            auto audio = harness::noise(2, 5017, 0.8f, 300);
            harness::process(*processor, audio);
        }
        ASSERT_GT(subject->outputRms.load(), 0.0f);
    }

    std::unique_ptr<ZorlupFXAudioProcessor> subject = harness::makePrepared(sampleRate, 512);
    std::unique_ptr<ZorlupFXAudioProcessor> twin = harness::makePrepared(sampleRate, 512);
};

TEST_F(ChainWithState, ZeroLengthBlockPublishesSilenceAndChangesNothing)
{
    // A zero-length block, first with two channels and then with none, must publish an outputRms
    // of 0.
    for (int numChannels : { 2, 0 })
    {
        auto empty = silence(numChannels, 0);
        harness::process(*subject, empty);
        EXPECT_EQ(subject->outputRms.load(), 0.0f);
    }

    // The twin never saw the empty blocks; from here on the two must agree.
    for (juce::int64 seed = 400; seed < 404; ++seed)
    {
        auto audio = harness::noise(2, 512, 0.8f, seed);
        auto expected = audio;
        harness::process(*subject, audio);
        harness::process(*twin, expected);
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_EQ(channelOf(audio, channel), channelOf(expected, channel));
    }
}

TEST_F(ChainWithState, BufferWithoutChannelsAdvancesEveryStageAndWritesNothing)
{
    constexpr int length = 1000;
    const MeltProcessor meltBefore = subject->meltProcessor;
    const double counterBefore = subject->grimeHoldCounter;
    const float heldBefore = subject->grimeHeldLeft;
    // abyssOnSilence shows what the reverb should become after 1000 samples of silence at the busy
    // amount.
    AbyssProcessor abyssOnSilence = subject->abyssProcessor;
    abyssOnSilence.setAmount(busy.abyss);
    auto quiet = silence(2, length);
    abyssOnSilence.process(quiet);

    juce::AudioBuffer<float> noChannels(0, length);
    harness::process(*subject, noChannels);

    EXPECT_EQ(subject->outputRms.load(), 0.0f);

    const auto& melt = subject->meltProcessor;
    // The melt delay moves its write position on by the full length, wrapping at its buffer size,
    // and its LFO phase advances. Its buffer and filter states stay untouched.
    EXPECT_EQ(melt.writePosition, (meltBefore.writePosition + length) % melt.delayBufferSize);
    EXPECT_NE(melt.lfoPhase, meltBefore.lfoPhase);
    EXPECT_EQ(melt.filterStateLeft, meltBefore.filterStateLeft);
    EXPECT_EQ(melt.filterStateRight, meltBefore.filterStateRight);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(channelOf(melt.delayBuffer, channel), channelOf(meltBefore.delayBuffer, channel));

    // Grime at 100 holds for 35 samples.
    EXPECT_EQ(subject->grimeHoldCounter, std::fmod(counterBefore + length, 35.0));
    EXPECT_EQ(subject->grimeHeldLeft, heldBefore);

    const auto& abyss = subject->abyssProcessor;
    EXPECT_TRUE(abyss.combBuffersLeft == abyssOnSilence.combBuffersLeft);
    EXPECT_TRUE(abyss.combBuffersRight == abyssOnSilence.combBuffersRight);
    EXPECT_EQ(abyss.combFilterLeft, abyssOnSilence.combFilterLeft);
    EXPECT_EQ(abyss.combPositions, abyssOnSilence.combPositions);
    EXPECT_EQ(abyss.allpassPositions, abyssOnSilence.allpassPositions);
    EXPECT_EQ(abyss.delayWritePosition, abyssOnSilence.delayWritePosition);
    EXPECT_TRUE(abyss.delayBufferLeft == abyssOnSilence.delayBufferLeft);

    // A normal block afterwards must still give finite, non-zero output.
    auto next = harness::noise(2, 512, 0.8f, 500);
    harness::process(*subject, next);
    EXPECT_TRUE(allFinite(next));
    EXPECT_GT(subject->outputRms.load(), 0.0f);
}
} // namespace
