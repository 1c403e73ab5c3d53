#pragma once

#include "RememberedResult.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Tape-warble stage: a short delay line read at a delay swept by a sine LFO,
// followed by a one-pole lowpass. Both channels share the LFO, the delay and
// the write position, so left and right bend in phase.
class MeltProcessor
{
public:
    void prepare(double newSampleRate);

    // Per-block settings from the "melt" amount (0..100).
    void setAmount(float meltValue);

    void process(juce::AudioBuffer<float>& buffer);

    double sampleRate = 44100.0;
    int delayBufferSize = 4410;
    int writePosition = 0;
    juce::AudioBuffer<float> delayBuffer;
    double lfoPhase = 0.0;
    double lfoRate = 0.5;
    double depthSamples = 0.0;
    double baseDelaySamples = 0.0;
    double cutoffHz = 20000.0;
    double filterStateLeft = 0.0;
    double filterStateRight = 0.0;

private:
    // Where the interpolated read of one sample lands in the line.
    struct ReadPoint
    {
        int index0;
        int index1;
        double fraction;
    };

    // LFO phases strictly between start and end; none when start >= end.
    struct PhaseSpan
    {
        double start;
        double end;

        bool contains(double phase) const { return phase > start && phase < end; }
    };

    static constexpr int sweepBatchLength = 64;

    template <typename Channels>
    void processChannels(juce::AudioBuffer<float>& buffer, double k, double phaseIncrement);

    void sweepDelays(double* delays, int count, double phaseIncrement, const PhaseSpan& heldAtShortest);
    void findReadPoints(const double* delays, ReadPoint* points, int count) const;
    void advanceWithoutAudio(int numSamples, double phaseIncrement);
    PhaseSpan phasesHeldAtShortestDelay();
    static PhaseSpan spanHeldAtShortestDelay(double centre, double depth);
    double clampedDelay(double delay) const;
    ReadPoint readPointFor(double readPosition) const;
    void advancePhase(double phaseIncrement);

    RememberedExponential lowpassExponential;
    double heldSpanCentre = std::numeric_limits<double>::quiet_NaN();
    double heldSpanDepth = std::numeric_limits<double>::quiet_NaN();
    PhaseSpan heldSpan { 1.0, 0.0 };
};
