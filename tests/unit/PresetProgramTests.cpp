// The factory presets as programs: what the host and the preset bar can ask,
// what a selection writes, and what the host hears while it does.

#include "PluginProcessor.h"
#include "parameters/ParameterIDs.h"
#include "unit/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
// One row per factory program: the name the host shows and the six plain values (0..100) that
// selecting it should leave. The fields follow the order melt, grime, abyss, mix, inputGain,
// outputGain, which is the order the host is expected to hear them in.
struct ExpectedPreset
{
    const char* name;
    float melt, grime, abyss, mix, inputGain, outputGain;
};

// Written out again here rather than read from the preset list, so a slip in
// the list cannot agree with itself.
const ExpectedPreset factoryPresets[] = {
    { "Clean", 0, 0, 0, 100, 50, 50 },
    { "Dark Tape", 45, 15, 30, 75, 50, 50 },
    { "Broken Radio", 20, 70, 10, 85, 50, 50 },
    { "Cosmic Void", 10, 5, 90, 60, 50, 50 },
    { "VHS Memories", 75, 25, 40, 80, 50, 50 },
    { "Demon Core", 50, 95, 60, 90, 50, 50 },
    { "Ghost Freq", 35, 40, 70, 70, 50, 50 },
    { "Midnight Haze", 60, 10, 55, 65, 50, 50 },
};

// Index of the last of the eight rows in factoryPresets. The clamping test expects every request
// above the list to land here.
constexpr int lastProgram = 7;

// Reads each parameter back through the harness as a plain value and compares it with float
// tolerance. The preset name is streamed into every failure, so a mismatch names the program that
// caused it.
void expectParametersHold(ZorlupFXAudioProcessor& processor, const ExpectedPreset& preset)
{
    EXPECT_FLOAT_EQ(harness::getPlain(processor, ParameterIDs::melt), preset.melt) << preset.name;
    EXPECT_FLOAT_EQ(harness::getPlain(processor, ParameterIDs::grime), preset.grime) << preset.name;
    EXPECT_FLOAT_EQ(harness::getPlain(processor, ParameterIDs::abyss), preset.abyss) << preset.name;
    EXPECT_FLOAT_EQ(harness::getPlain(processor, ParameterIDs::mix), preset.mix) << preset.name;
    EXPECT_FLOAT_EQ(harness::getPlain(processor, ParameterIDs::inputGain), preset.inputGain) << preset.name;
    EXPECT_FLOAT_EQ(harness::getPlain(processor, ParameterIDs::outputGain), preset.outputGain) << preset.name;
}

// Moves every parameter away from all presets, so a selection that skips one
// cannot pass by leaving an old value standing.
void scatterParameters(ZorlupFXAudioProcessor& processor)
{
    // 3.3 appears in no row of factoryPresets for any of the six parameters, so every one of them
    // must be rewritten for a check to pass.
    const char* ids[] = { ParameterIDs::melt, ParameterIDs::grime, ParameterIDs::abyss,
                          ParameterIDs::mix, ParameterIDs::inputGain, ParameterIDs::outputGain };
    for (const char* id : ids)
        harness::setPlain(processor, id, 3.3f);
}

// Each test gets a fresh processor that is never prepared. Selecting programs and reading names
// need no layout, sample rate or audio.
class Programs : public testing::Test
{
protected:
    ZorlupFXAudioProcessor processor;
};

// Everything the processor tells its host while a program is selected, in the
// order it says it.
class HostEar : public juce::AudioProcessorListener
{
public:
    // Registers itself on construction and unregisters in the destructor, so it hears only what
    // happens during its own lifetime. It keeps a reference, so the processor must outlive it; in
    // the tests it is a local and the processor is a fixture member.
    explicit HostEar(juce::AudioProcessor& processorToHear) : processor(processorToHear)
    {
        processor.addListener(this);
    }

    ~HostEar() override { processor.removeListener(this); }

    // Appends to both vectors on each call, so they always have the same length and entry i of
    // each describes the same notification.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float newValue) override
    {
        parameterIds.push_back(idOf(index).toStdString());
        normalisedValues.push_back(newValue);
    }

    // Begin and end gestures share one counter, and any other change notice goes to otherNotices,
    // so a selection that sends either one shows as a non-zero count.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { ++otherNotices; }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++gestures; }

    std::vector<std::string> parameterIds;
    std::vector<float> normalisedValues;
    int otherNotices = 0;
    int gestures = 0;

private:
    // Maps a listener index back to its parameter ID. A parameter without an ID becomes "index N",
    // so an unexpected parameter shows up in the failure text instead of failing the cast.
    juce::String idOf(int index) const
    {
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*>(processor.getParameters()[index]);
        return parameter != nullptr ? parameter->paramID : juce::String("index " + juce::String(index));
    }

    juce::AudioProcessor& processor;
};
} // namespace

TEST_F(Programs, OfferTheEightFactoryPresetsByName)
{
    // This is an ASSERT, so a count that differs from the table stops the test before the name
    // loop can index past factoryPresets.
    ASSERT_EQ(processor.getNumPrograms(), static_cast<int>(std::size(factoryPresets)));
    for (int index = 0; index < processor.getNumPrograms(); ++index)
        EXPECT_EQ(processor.getProgramName(index), factoryPresets[index].name) << "program " << index;
}

TEST_F(Programs, SelectingOneWritesItsSixValues)
{
    for (int index = 0; index <= lastProgram; ++index)
    {
        // Scattering before every selection means each program's values must be written by its own
        // selection, not carried over from the program before.
        scatterParameters(processor);
        processor.setCurrentProgram(index);

        EXPECT_EQ(processor.getCurrentProgram(), index);
        expectParametersHold(processor, factoryPresets[index]);
    }
}

TEST_F(Programs, IndicesOutsideTheListAreClamped)
{
    struct Case
    {
        int requested;
        int applied;
    };
    // Requests below 0, down to INT_MIN, should apply program 0, and requests above 7, up to
    // INT_MAX, should apply program 7. getProgramName is expected to clamp its argument the same
    // way.
    const Case cases[] = {
        { -1, 0 },
        { std::numeric_limits<int>::min(), 0 },
        { 8, lastProgram },
        { 1000, lastProgram },
        { std::numeric_limits<int>::max(), lastProgram },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE("requested " + std::to_string(c.requested));
        // Resetting to program 3 before each case means an ignored request would leave 3 and its
        // values standing. That would fail every case, since none of them maps to 3.
        processor.setCurrentProgram(3);

        processor.setCurrentProgram(c.requested);

        EXPECT_EQ(processor.getCurrentProgram(), c.applied);
        expectParametersHold(processor, factoryPresets[c.applied]);
        EXPECT_EQ(processor.getProgramName(c.requested), factoryPresets[c.applied].name);
    }

    EXPECT_EQ(processor.getProgramName(-5), "Clean");
    EXPECT_EQ(processor.getProgramName(99), "Midnight Haze");
}

TEST_F(Programs, NamesCannotBeChanged)
{
    // The calls cover a valid index with a new name, an out-of-range index with an empty name, and
    // an index far past the end. The loop below expects every name to be unchanged afterwards.
    processor.changeProgramName(2, "My Radio");
    processor.changeProgramName(-1, {});
    processor.changeProgramName(99, "Elsewhere");

    for (int index = 0; index < processor.getNumPrograms(); ++index)
        EXPECT_EQ(processor.getProgramName(index), factoryPresets[index].name) << "program " << index;
}

TEST_F(Programs, HostHearsSixChangesInParameterOrderAndNothingElse)
{
    HostEar ear(processor);

    // Program 5 is "Demon Core": 50, 95, 60, 90, 50, 50. Divided by 100, these give the normalised
    // values checked below.
    processor.setCurrentProgram(5);

    // The gains do not move here, yet the host is still told about them.
    const std::vector<std::string> expectedOrder { "melt", "grime", "abyss", "mix", "inputGain", "outputGain" };
    EXPECT_EQ(ear.parameterIds, expectedOrder);
    // The vector comparison is exact, so each value must be exactly plain / 100 as a float: for
    // example, 95 gives 0.95f.
    EXPECT_EQ(ear.normalisedValues, (std::vector<float> { 0.5f, 0.95f, 0.6f, 0.9f, 0.5f, 0.5f }));
    // A selection must arrive as plain value changes, with no begin or end gesture and no
    // audioProcessorChanged notice.
    EXPECT_EQ(ear.gestures, 0);
    EXPECT_EQ(ear.otherNotices, 0);
}

TEST_F(Programs, EditingAfterwardsKeepsTheProgramAndReselectingRestoresIt)
{
    processor.setCurrentProgram(5);
    harness::setPlain(processor, ParameterIDs::grime, 20.0f);
    harness::setPlain(processor, ParameterIDs::outputGain, 80.0f);

    // Edits made after a selection leave getCurrentProgram unchanged, so the index no longer
    // guarantees that the values match the preset.
    EXPECT_EQ(processor.getCurrentProgram(), 5);

    HostEar ear(processor);
    processor.setCurrentProgram(5);

    expectParametersHold(processor, factoryPresets[5]);
    // Reselecting the same program tells the host about all six parameters, even though only grime
    // and outputGain had moved away from the preset.
    EXPECT_EQ(ear.parameterIds.size(), 6u);
}
