/*
 * These tests check that the editor stays bound to the processor's parameters. On construction the
 * knobs read the parameters and write nothing back. Host changes move the knobs, including changes
 * made from another thread. Drags and double-clicks are written back as host-visible gestures, and
 * preset clicks load all six values. The editor's timer feeds the orb. The fixture builds a
 * processor, an editor on it and references to the editor's children, in that order.
 */
#include "EditorTestSupport.h"
#include "ProcessorHarness.h"
#include "parameters/ParameterIDs.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using editortest::childrenOf;
using editortest::mouseEventAt;
using harness::getPlain;
using harness::setPlain;

// Members initialise in declaration order, so the processor exists before the editor takes it by
// reference, and the editor exists before its children are looked up.
class EditorBinding : public testing::Test
{
protected:
    ZorlupFXAudioProcessor processor;
    std::unique_ptr<ZorlupFXAudioProcessorEditor> editor = std::make_unique<ZorlupFXAudioProcessorEditor>(processor);
    editortest::EditorChildren children = childrenOf(*editor);

    int indexOf(const char* id)
    {
        // This is the index that listener callbacks report, so it can be compared with what the
        // recorder captured.
        return processor.parameters.getParameter(id)->getParameterIndex();
    }
};

TEST(EditorConstruction, TakesTheKnobValuesFromTheParametersWithoutWritingAny)
{
    ZorlupFXAudioProcessor processor;
    const std::pair<const char*, float> values[] = {
        { ParameterIDs::melt, 37.3f }, { ParameterIDs::grime, 12.5f }, { ParameterIDs::abyss, 99.9f },
        { ParameterIDs::mix, 0.0f },   { ParameterIDs::inputGain, 71.0f }, { ParameterIDs::outputGain, 3.2f },
    };
    for (const auto& [id, value] : values)
        setPlain(processor, id, value);

    // The recorder is attached before the editor is built, so any write the constructor made would
    // show up here.
    editortest::ParameterRecorder recorder(processor);
    ZorlupFXAudioProcessorEditor editor(processor);
    const auto children = childrenOf(editor);

    EXPECT_TRUE(recorder.valueChanges.empty());
    EXPECT_TRUE(recorder.gestures.empty());

    const ArcKnob* knobs[] = { &children.melt, &children.grime, &children.abyss,
                               &children.mix, &children.input, &children.output };
    // The knobs array follows the order of the values array, so index i pairs each knob with its
    // parameter.
    for (size_t i = 0; i < std::size(values); ++i)
    {
        EXPECT_NEAR(knobs[i]->getValue(), values[i].second, 1.0e-4) << values[i].first;
        EXPECT_NEAR(getPlain(processor, values[i].first), values[i].second, 1.0e-4) << values[i].first;
    }
}

TEST_F(EditorBinding, HostChangesMoveTheKnobs)
{
    setPlain(processor, ParameterIDs::grime, 63.4f);
    // A change on the test's own thread is expected to reach the knob with no message pumping.
    EXPECT_NEAR(children.grime.getValue(), 63.4, 1.0e-4);

    // Automation usually arrives on another thread; the knob follows once the
    // message thread runs.
    std::thread host([this] { setPlain(processor, ParameterIDs::outputGain, 81.0f); });
    host.join();
    // This polls at most 100 times at 10 ms each, about one second, before the final check.
    for (int attempt = 0; attempt < 100 && children.output.getValue() != 81.0; ++attempt)
        editortest::pumpMessages(10);
    EXPECT_NEAR(children.output.getValue(), 81.0, 1.0e-4);
}

TEST_F(EditorBinding, DraggingAKnobWritesItsParameterAsAGesture)
{
    setPlain(processor, ParameterIDs::melt, 20.0f);
    editortest::ParameterRecorder recorder(processor);

    // 25 pixels up is a tenth of the 250-pixel drag that spans the whole range.
    const juce::Point<float> press(65.0f, 54.0f);
    // The drag goes from 54 to 29, which is 25 pixels up. That is 25/250 = 0.1 of the range, so
    // melt moves from 20 to 30 as expected below.
    const juce::Point<float> dragged(65.0f, 29.0f);
    children.melt.mouseDown(mouseEventAt(children.melt, press));
    children.melt.mouseDrag(mouseEventAt(children.melt, dragged, press));
    children.melt.mouseUp(mouseEventAt(children.melt, dragged, press));

    EXPECT_NEAR(getPlain(processor, ParameterIDs::melt), 30.0f, 1.0e-3f);
    EXPECT_NEAR(children.melt.getValue(), 30.0, 1.0e-3);

    const int melt = indexOf(ParameterIDs::melt);
    ASSERT_FALSE(recorder.valueChanges.empty());
    for (const auto& change : recorder.valueChanges)
        EXPECT_EQ(change.parameterIndex, melt);
    // Exactly one begin and one end gesture are expected, in that order, both on melt.
    EXPECT_EQ(recorder.gestures, (std::vector<std::pair<int, bool>> { { melt, true }, { melt, false } }));
}

TEST_F(EditorBinding, DoubleClickReturnsAKnobAndItsParameterToTheDefault)
{
    setPlain(processor, ParameterIDs::mix, 30.0f);
    setPlain(processor, ParameterIDs::abyss, 45.0f);

    // Mix is expected to return to 100 and abyss to 0.
    children.mix.mouseDoubleClick(mouseEventAt(children.mix, { 42.0f, 33.0f }));
    children.abyss.mouseDoubleClick(mouseEventAt(children.abyss, { 65.0f, 54.0f }));

    EXPECT_FLOAT_EQ(getPlain(processor, ParameterIDs::mix), 100.0f);
    EXPECT_DOUBLE_EQ(children.mix.getValue(), 100.0);
    EXPECT_FLOAT_EQ(getPlain(processor, ParameterIDs::abyss), 0.0f);
}

TEST_F(EditorBinding, ClickingAPresetLoadsItIntoAllSixParameters)
{
    // The program is selected first and then two parameters are changed, so that the click's
    // reload is observable.
    processor.setCurrentProgram(5);
    setPlain(processor, ParameterIDs::melt, 10.0f);
    setPlain(processor, ParameterIDs::inputGain, 80.0f);

    // "Demon Core" again: a click reloads it even when it is the current program.
    const juce::Point<float> demonCore(5.0f * 78.0f + 36.0f, 13.0f);
    // 5 * 78 + 36 gives x = 426, which is inside the sixth slot, index 5, when slots are 78 pixels
    // wide.
    children.presetBar.mouseDown(mouseEventAt(children.presetBar, demonCore));

    const std::pair<const char*, float> expected[] = {
        { ParameterIDs::melt, 50.0f }, { ParameterIDs::grime, 95.0f },    { ParameterIDs::abyss, 60.0f },
        { ParameterIDs::mix, 90.0f },  { ParameterIDs::inputGain, 50.0f }, { ParameterIDs::outputGain, 50.0f },
    };
    for (const auto& [id, value] : expected)
        EXPECT_NEAR(getPlain(processor, id), value, 1.0e-4f) << id;

    EXPECT_NEAR(children.melt.getValue(), 50.0, 1.0e-4);
    EXPECT_NEAR(children.grime.getValue(), 95.0, 1.0e-4);
    EXPECT_EQ(processor.getCurrentProgram(), 5);
    EXPECT_EQ(children.presetBar.getSelectedIndex(), 5);
}

TEST_F(EditorBinding, ANewEditorHighlightsTheFirstPresetWhateverTheProgram)
{
    processor.setCurrentProgram(3);
    // The old editor is destroyed before its replacement is built.
    editor.reset();
    editor = std::make_unique<ZorlupFXAudioProcessorEditor>(processor);

    // The children are looked up again from the new editor, because the fixture's references
    // belong to the destroyed one.
    EXPECT_EQ(childrenOf(*editor).presetBar.getSelectedIndex(), 0);
    EXPECT_EQ(processor.getCurrentProgram(), 3);
}

TEST_F(EditorBinding, TimerFeedsTheOrbTheLevelAndTheCharacterKnobs)
{
    setPlain(processor, ParameterIDs::melt, 30.0f);
    setPlain(processor, ParameterIDs::grime, 60.0f);
    setPlain(processor, ParameterIDs::abyss, 90.0f);
    processor.outputRms = 0.42f;
    // The animation time is preset so the test can confirm that the editor's tick leaves it to the
    // orb's own timer.
    children.orb.animationTime = 1.5f;

    editortest::ParameterRecorder recorder(processor);
    editor->timerCallback();

    EXPECT_FLOAT_EQ(children.orb.level, 0.42f);
    // Knob values from 0 to 100 arrive as amounts from 0 to 1, so 30 becomes 0.3.
    EXPECT_NEAR(children.orb.meltAmount, 0.3f, 1.0e-6f);
    EXPECT_NEAR(children.orb.grimeAmount, 0.6f, 1.0e-6f);
    EXPECT_NEAR(children.orb.abyssAmount, 0.9f, 1.0e-6f);
    EXPECT_FLOAT_EQ(children.orb.animationTime, 1.5f);
    EXPECT_TRUE(recorder.valueChanges.empty());
}

TEST_F(EditorBinding, TimersTickOnTheMessageThread)
{
    processor.outputRms = 0.25f;
    // The loop waits for both timers: the editor's timer copies the level, and the orb's timer
    // advances the animation. It gives up after 200 pumps of 10 ms.
    for (int attempt = 0; attempt < 200 && (children.orb.level != 0.25f || children.orb.animationTime <= 0.0f); ++attempt)
        editortest::pumpMessages(10);

    EXPECT_FLOAT_EQ(children.orb.level, 0.25f);
    EXPECT_GT(children.orb.animationTime, 0.0f);
}

TEST_F(EditorBinding, RunsItsTimerAtThirtyHertzAndTheOrbsAtSixty)
{
    EXPECT_TRUE(editor->isTimerRunning());
    // A 33 ms interval is about 30 Hz, and 16 ms is about 60 Hz.
    EXPECT_EQ(editor->getTimerInterval(), 33);
    EXPECT_TRUE(children.orb.isTimerRunning());
    EXPECT_EQ(children.orb.getTimerInterval(), 16);
}
} // namespace
