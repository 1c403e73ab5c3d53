#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the chain does around its three stages: gains, the mend of non-finite
// input, the dry copy, the dry/wet blend and the level published for the
// editor. The steps before the stages share one pass over the block, and so do
// the steps after them: each sample is read and written once on either side.
namespace SignalChainSteps
{
// 0..100 with 50 at unity and the ends at -12 dB and +12 dB.
float gainFromParameter(float value);

// Applies the input gain, mends the result and copies it into the dry buffer,
// which takes the block's shape. A single NaN or infinity from the host would
// otherwise settle in the delay lines and filter states and silence the
// instance until it is re-prepared, so each becomes 0.
void takeInput(juce::AudioBuffer<float>& buffer, float gain, juce::AudioBuffer<float>& dry);

// Blends the processed buffer with the dry copy by mix (0..100, all wet at
// 100), applies the output gain and returns the RMS level of the result over
// all channels, 0 for an empty buffer. The squares are added in one float,
// channel 0 first, each channel in sample order.
float blendScaleAndMeasure(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry, float mix, float gain);
} // namespace SignalChainSteps
