#pragma once

#include <juce_graphics/juce_graphics.h>

// One colour per character parameter, shared by its knob and by the orb, which
// mixes them so the orb's colour tells which character dominates.
namespace AccentColours
{
inline const juce::Colour melt { 255, 0, 127 };
inline const juce::Colour grime { 0, 229, 255 };
inline const juce::Colour abyss { 127, 0, 255 };
} // namespace AccentColours
