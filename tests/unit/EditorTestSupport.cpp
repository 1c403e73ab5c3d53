/*
 * These helpers serve the editor tests. They map the editor's children to typed references, paint
 * components off screen, build synthetic mouse events, and record parameter traffic through
 * listeners on every parameter.
 */
#include "EditorTestSupport.h"

#include <thread>

namespace editortest
{
EditorChildren childrenOf(ZorlupFXAudioProcessorEditor& editor)
{
    // Children are indexed in z-order. The dynamic_cast to a reference throws std::bad_cast when a
    // child has another type.
    const auto child = [&editor](int index) -> juce::Component& { return *editor.getChildComponent(index); };
    return { dynamic_cast<OrbVisualizer&>(child(0)),
             dynamic_cast<ArcKnob&>(child(1)),
             dynamic_cast<ArcKnob&>(child(2)),
             dynamic_cast<ArcKnob&>(child(3)),
             dynamic_cast<ArcKnob&>(child(4)),
             dynamic_cast<ArcKnob&>(child(5)),
             dynamic_cast<ArcKnob&>(child(6)),
             dynamic_cast<PresetBar&>(child(7)) };
}

juce::Image renderOnBlack(juce::Component& component)
{
    juce::Image image(juce::Image::RGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    // The true argument ignores the component's alpha level, so the black fill shows only where
    // nothing is painted.
    component.paintEntireComponent(g, true);
    return image;
}

juce::MouseEvent mouseEventAt(juce::Component& target, juce::Point<float> position, juce::Point<float> pressPosition,
                              juce::ModifierKeys modifiers, int numberOfClicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The event and its originator are both the target. Press time equals event time, and the last
    // argument marks a drag whenever the position differs from the press position.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             pressPosition,
             now,
             numberOfClicks,
             position != pressPosition };
}

juce::MouseEvent mouseEventAt(juce::Component& target, juce::Point<float> position)
{
    // The press position equals the position, so the event never counts as a drag.
    return mouseEventAt(target, position, position);
}

ParameterRecorder::ParameterRecorder(juce::AudioProcessor& processor) : observed(processor)
{
    // Listeners are removed in the destructor, so no callback reaches a destroyed recorder.
    for (auto* parameter : observed.getParameters())
        parameter->addListener(this);
}

ParameterRecorder::~ParameterRecorder()
{
    for (auto* parameter : observed.getParameters())
        parameter->removeListener(this);
}

void ParameterRecorder::parameterValueChanged(int parameterIndex, float newValue)
{
    // The value recorded is normalised, not the plain value.
    valueChanges.push_back({ parameterIndex, newValue });
}

void ParameterRecorder::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    gestures.emplace_back(parameterIndex, gestureIsStarting);
}
} // namespace editortest
