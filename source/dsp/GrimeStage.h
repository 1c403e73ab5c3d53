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

// The quantiser's level count, 2 to the power of the bit depth, and its
// reciprocal where multiplying by that gives the same result as dividing by
// the count (0 where it does not).
struct Levels
{
    double count = 65536.0;
    double exactStep = 1.0 / 65536.0;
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

Levels levelsFor(double bitDepth);

// Runs the stage in place on channel 0 and, when present, channel 1. The
// levels are those of the settings' bit depth (levelsFor), passed in so that a
// caller can keep them while the bit depth stays.
void process(juce::AudioBuffer<float>& buffer, const Settings& settings, const Levels& levels, HoldState hold);
} // namespace Grime
