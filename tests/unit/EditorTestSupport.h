#pragma once

#include "common/MessagePump.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Shared by the editor tests: access to the editor's children, off-screen
// rendering, synthetic mouse events and a way to let queued messages run.
namespace editortest
{
// The editor's children in z-order, back to front.
struct EditorChildren
{
    OrbVisualizer& orb;
    ArcKnob& melt;
    ArcKnob& grime;
    ArcKnob& abyss;
    ArcKnob& mix;
    ArcKnob& input;
    ArcKnob& output;
    PresetBar& presetBar;
};

// Throws std::bad_cast if the children are not the expected types in the expected order.
EditorChildren childrenOf(ZorlupFXAudioProcessorEditor& editor);

// The component and its children painted over black, as opaque RGB.
juce::Image renderOnBlack(juce::Component& component);

// A press, drag, move or click at a position relative to the target, made by
// the main mouse source.
juce::MouseEvent mouseEventAt(juce::Component& target, juce::Point<float> position,
                              juce::Point<float> pressPosition,
                              juce::ModifierKeys modifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                              int numberOfClicks = 1);
juce::MouseEvent mouseEventAt(juce::Component& target, juce::Point<float> position);

using ::pumpMessages;

// Records what reaches the processor's parameters, as a host would see it.
class ParameterRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterRecorder(juce::AudioProcessor& processor);
    ~ParameterRecorder() override;

    struct Change
    {
        int parameterIndex;
        float normalisedValue;
    };

    std::vector<Change> valueChanges;
    std::vector<std::pair<int, bool>> gestures;

private:
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    juce::AudioProcessor& observed;
};
} // namespace editortest
