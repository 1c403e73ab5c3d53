#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Grime: soft saturation, then quantisation to fewer bits, renewed only every
// hold period to lower the sample rate. Its settings and hold state belong to
// the processor that runs it; these functions work on them.
namespace Grime
{
struct Settings
{
    float drive = 0.0f;
    double holdPeriod = 1.0;
    double bitDepth = 16.0;
};

// The held samples and the counter that decides when they are renewed; they
// carry over from block to block.
struct HoldState
{
    double& counter;
    float& heldLeft;
    float& heldRight;
};

// The settings for a raw parameter value (0..100).
Settings settingsFor(float grimeValue);

// Runs the stage in place on channel 0 and, when present, channel 1.
void process(juce::AudioBuffer<float>& buffer, const Settings& settings, HoldState hold);
} // namespace Grime
