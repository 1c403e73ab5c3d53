// The six parameters as hosts, presets and knobs see them.

#include "PluginProcessor.h"
#include "common/ExpectedPlugin.h"
#include "unit/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// Entries are read by host position in the first test, so this list has to be in the same order as
// processor.getParameters().
const auto& expectedParameters = expected::parameters;

// Looks up a parameter by its ID in the processor's tree; if the ID is absent, the test failure
// names that ID.
juce::RangedAudioParameter& parameter(ZorlupFXAudioProcessor& processor, const char* id)
{
    auto* found = processor.parameters.getParameter(id);
    EXPECT_NE(found, nullptr) << id;
    return *found;
}
} // namespace

TEST(Parameters, AreTheSixInHostOrderWithTheirNamesAndDefaults)
{
    ZorlupFXAudioProcessor processor;
    const auto& hostOrder = processor.getParameters();
    ASSERT_EQ(hostOrder.size(), 6);

    for (int index = 0; index < 6; ++index)
    {
        const auto& want = expectedParameters[static_cast<size_t>(index)];
        // Each host parameter must be an AudioParameterFloat; the ASSERT stops the loop at the
        // first one that is not, before its members are read.
        auto* ranged = dynamic_cast<juce::AudioParameterFloat*>(hostOrder[index]);
        ASSERT_NE(ranged, nullptr);
        EXPECT_EQ(ranged->getParameterID(), want.id);
        EXPECT_EQ(ranged->getName(100), want.name);
        EXPECT_EQ(ranged->getVersionHint(), 1);
        EXPECT_EQ(ranged->get(), want.defaultValue) << want.id;
        // The normalised default is the plain default over 100, so a default of 50 reads back as
        // 0.5.
        EXPECT_EQ(static_cast<juce::AudioProcessorParameter*>(ranged)->getDefaultValue(), want.defaultValue / 100.0f) << want.id;
        EXPECT_EQ(ranged->getLabel(), "");
        EXPECT_TRUE(ranged->isAutomatable());
        EXPECT_FALSE(ranged->isMetaParameter());

        // A linear range from 0 to 100 in steps of 0.1 with skew 1 is what lets the later tests
        // treat normalised values as plain values over 100.
        const auto& range = ranged->range;
        EXPECT_EQ(range.start, 0.0f);
        EXPECT_EQ(range.end, 100.0f);
        EXPECT_EQ(range.interval, 0.1f);
        EXPECT_EQ(range.skew, 1.0f);
        EXPECT_FALSE(range.symmetricSkew);
    }
}

TEST(Parameters, ShowOneDecimalPlace)
{
    ZorlupFXAudioProcessor processor;

    // Plain defaults print with one decimal place: 50 becomes "50.0" and 0 becomes "0.0".
    EXPECT_EQ(parameter(processor, "inputGain").getCurrentValueAsText(), "50.0");
    EXPECT_EQ(parameter(processor, "outputGain").getCurrentValueAsText(), "50.0");
    EXPECT_EQ(parameter(processor, "mix").getCurrentValueAsText(), "100.0");
    EXPECT_EQ(parameter(processor, "melt").getCurrentValueAsText(), "0.0");
}

TEST(Parameters, SnapToTheTenthGridAndClampToTheRange)
{
    struct Case
    {
        const char* text;
        float plain;
    };
    // "33.33" snaps down to the 0.1 grid as 33.3, -5 and 250 clamp to the ends, and 99.96 rounds
    // up onto the grid at 100.
    const Case cases[] = {
        { "33.33", 33.3f },
        { "-5", 0.0f },
        { "250", 100.0f },
        { "99.96", 100.0f },
    };

    ZorlupFXAudioProcessor processor;
    for (const char* id : { "melt", "mix", "outputGain" })
    {
        auto& p = parameter(processor, id);
        for (const auto& c : cases)
        {
            // The text becomes a normalised value, and setting it applies the range's snapping and
            // clamping before the plain value is read back.
            p.setValueNotifyingHost(p.getValueForText(c.text));
            EXPECT_FLOAT_EQ(harness::getPlain(processor, id), c.plain) << id << " <- " << c.text;
        }
    }
}

TEST(Parameters, NormalisedValueIsThePlainValueOverOneHundred)
{
    ZorlupFXAudioProcessor processor;

    for (const auto& expected : expectedParameters)
    {
        auto& p = parameter(processor, expected.id);
        // On the linear 0..100 range, a normalised 0.5 gives exactly 50 and a plain 25 converts to
        // exactly 0.25.
        p.setValueNotifyingHost(0.5f);
        EXPECT_EQ(harness::getPlain(processor, expected.id), 50.0f) << expected.id;
        EXPECT_EQ(p.convertTo0to1(25.0f), 0.25f) << expected.id;
    }
}

TEST(Parameters, TreeHoldsOneParamChildPerParameter)
{
    ZorlupFXAudioProcessor processor;
    // The copied state is one tree of type "Parameters", with a "PARAM" child for each parameter
    // that holds its "id" and its plain "value".
    const auto state = processor.parameters.copyState();

    EXPECT_EQ(state.getType().toString(), "Parameters");
    EXPECT_EQ(state.getNumChildren(), 6);
    for (const auto& expected : expectedParameters)
    {
        const auto child = state.getChildWithProperty("id", expected.id);
        ASSERT_TRUE(child.isValid()) << expected.id;
        EXPECT_EQ(child.getType().toString(), "PARAM");
        EXPECT_EQ(static_cast<float>(child["value"]), expected.defaultValue);
    }
}
