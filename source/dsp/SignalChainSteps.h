#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the chain does around its three stages: gains, the mend of non-finite
// input, the dry/wet blend and the level published for the editor.
namespace SignalChainSteps
{
// 0..100 with 50 at unity and the ends at -12 dB and +12 dB.
float gainFromParameter(float value);

// A single NaN or infinity from the host would otherwise settle in the delay
// lines and filter states and silence the instance until it is re-prepared,
// so each becomes 0.
void replaceNonFiniteSamples(juce::AudioBuffer<float>& buffer);

// Blends the processed buffer with the dry copy by mix (0..100, all wet at 100).
void blendDryAndWet(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry, float mix);

// Over all channels; 0 for an empty buffer.
float rootMeanSquare(const juce::AudioBuffer<float>& buffer);
} // namespace SignalChainSteps
