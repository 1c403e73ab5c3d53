// The processor as the host first meets it: identity, constant answers, buses.

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Adds one bus per listed set in each direction. An empty list leaves that direction with no bus
// at all.
juce::AudioProcessor::BusesLayout layoutOf(std::initializer_list<Set> inputs, std::initializer_list<Set> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (const auto& set : inputs)
        layout.inputBuses.add(set);
    for (const auto& set : outputs)
        layout.outputBuses.add(set);
    return layout;
}
} // namespace

TEST(ProcessorShell, FreshInstanceAnswersTheHostsQuestions)
{
    ZorlupFXAudioProcessor processor;

    // A fresh instance is expected to report a 2-second tail, no MIDI either way, program 0, a
    // zero meter, no latency, no bypass parameter and single precision only.
    EXPECT_EQ(processor.getName(), "Zorlup FX");
    EXPECT_EQ(processor.getTailLengthSeconds(), 2.0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.outputRms.load(), 0.0f);
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_EQ(processor.getBypassParameter(), nullptr);
    EXPECT_FALSE(processor.supportsDoublePrecisionProcessing());
}

TEST(ProcessorShell, StartsWithOneStereoBusEachWay)
{
    ZorlupFXAudioProcessor processor;

    // These are ASSERTs, so a missing bus stops the test before getBus(…, 0) returns a pointer
    // that is then dereferenced.
    ASSERT_EQ(processor.getBusCount(true), 1);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ(processor.getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE(processor.getBus(true, 0)->isEnabled());
}

TEST(ProcessorShell, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    // A layout is accepted only when input and output are the same set and that set is mono or
    // stereo. Disabled or missing buses, 5.1, and two discrete channels are all rejected, even
    // when both sides match.
    const Case cases[] = {
        { "stereo in, stereo out", layoutOf({ Set::stereo() }, { Set::stereo() }), true },
        { "mono in, mono out", layoutOf({ Set::mono() }, { Set::mono() }), true },
        { "mono in, stereo out", layoutOf({ Set::mono() }, { Set::stereo() }), false },
        { "stereo in, mono out", layoutOf({ Set::stereo() }, { Set::mono() }), false },
        { "disabled input, stereo out", layoutOf({ Set::disabled() }, { Set::stereo() }), false },
        { "no output bus", layoutOf({ Set::stereo() }, {}), false },
        { "no buses at all", layoutOf({}, {}), false },
        { "5.1 in, 5.1 out", layoutOf({ Set::create5point1() }, { Set::create5point1() }), false },
        { "two discrete channels", layoutOf({ Set::discreteChannels(2) }, { Set::discreteChannels(2) }), false },
    };

    // Declared const, which requires isBusesLayoutSupported to be callable on a const processor.
    const ZorlupFXAudioProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ(processor.isBusesLayoutSupported(c.layout), c.accepted) << c.what;
}

TEST(ProcessorShell, CreatesAFixedSizeEditorOfItsOwn)
{
    ZorlupFXAudioProcessor processor;
    // Declared after the processor, so the editor is destroyed before the processor it was created
    // from.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());

    // This is an ASSERT, so a null or foreign editor stops the test before its size is read.
    ASSERT_NE(dynamic_cast<ZorlupFXAudioProcessorEditor*>(editor.get()), nullptr);
    EXPECT_EQ(editor->getWidth(), 860);
    EXPECT_EQ(editor->getHeight(), 660);
}
