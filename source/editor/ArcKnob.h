#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary slider that draws itself: a 270-degree track open towards 3 o'clock,
// the value arc with a soft glow, a pointer dot, the whole-number value and an
// upper-case caption. Large knobs carry the character parameters, small ones
// the utility parameters.
class ArcKnob : public juce::Slider
{
public:
    ArcKnob(const juce::String& labelText, juce::Colour accent, bool large);
    ~ArcKnob() override;

    void paint(juce::Graphics& g) override;

    const juce::Colour accentColour;
    const bool isLarge;
    const juce::String label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArcKnob)
};
