#pragma once

#include "RememberedResult.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// Dark pre-delayed reverb: per channel a pre-delay line feeding four damped
// feedback combs in parallel and two all-passes in series, added to the input
// at the wet level. Left and right share every length and position but never
// exchange signal.
class AbyssProcessor
{
public:
    static constexpr std::size_t numCombs = 4;
    static constexpr std::size_t numAllpasses = 2;

    void prepare(double newSampleRate, int samplesPerBlock);

    // Per-block settings from the "abyss" amount (0..100).
    void setAmount(float abyssValue);

    void process(juce::AudioBuffer<float>& buffer);

    double sampleRate = 44100.0;
    std::vector<float> delayBufferLeft, delayBufferRight;
    int delayBufferSize = 4410;
    int delayWritePosition = 0;
    int delaySamples = 441;
    std::array<std::vector<float>, numCombs> combBuffersLeft, combBuffersRight;
    std::array<int, numCombs> combSizes {};
    std::array<int, numCombs> combPositions {};
    std::array<float, numCombs> combFilterLeft {};
    std::array<float, numCombs> combFilterRight {};
    float feedback = 0.7f;
    double dampingHz = 4000.0;
    std::array<std::vector<float>, numAllpasses> allpassBuffersLeft, allpassBuffersRight;
    std::array<int, numAllpasses> allpassSizes {};
    std::array<int, numAllpasses> allpassPositions {};
    float allpassGain = 0.5f;
    float wetLevel = 0.0f;

private:
    float dampingCoefficient();
    int preDelayReadIndex() const;
    int samplesBeforeAnyWrap(int readIndex) const;
    void advanceEveryIndex(int samples, int& readIndex);

    RememberedExponential dampingExponential;
};
