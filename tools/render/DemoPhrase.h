#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace render
{
inline constexpr double demoSampleRate = 48000.0;

// Two bars at 120 BPM, stereo: kick, snare and hi-hat over an A minor 7 chord
// that moves to F major 7. Synthesised from scratch, so the same every time,
// and broad enough in spectrum to show what each stage does.
juce::AudioBuffer<float> makeDemoPhrase();
} // namespace render
