#include "DemoPhrase.h"

#include <cmath>
#include <vector>

namespace render
{
namespace
{
constexpr double beatSeconds = 0.5;
constexpr int beatsPerBar = 4;
constexpr int bars = 2;
constexpr double peakLevel = 0.5;

int toSamples(double seconds) { return static_cast<int>(std::lround(seconds * demoSampleRate)); }

// Adds one mono voice to both channels with the given pan (-1 left .. 1 right),
// clipped at the end of the buffer. The voice gets the time since its start.
template <typename Voice>
void addVoice(juce::AudioBuffer<float>& buffer, double startSeconds, double lengthSeconds, float pan, Voice&& voice)
{
    const int start = toSamples(startSeconds);
    const int end = std::min(buffer.getNumSamples(), start + toSamples(lengthSeconds));
    const float leftGain = std::sqrt(0.5f * (1.0f - pan));
    const float rightGain = std::sqrt(0.5f * (1.0f + pan));
    for (int i = start; i < end; ++i)
    {
        const float sample = voice(static_cast<double>(i - start) / demoSampleRate);
        buffer.addSample(0, i, leftGain * sample);
        buffer.addSample(1, i, rightGain * sample);
    }
}

// A sine whose pitch drops from 150 Hz to 45 Hz: the body of a kick drum.
void addKick(juce::AudioBuffer<float>& buffer, double at)
{
    double phase = 0.0;
    addVoice(buffer, at, 0.45, 0.0f, [&phase](double t) {
        const double frequency = 45.0 + 105.0 * std::exp(-t * 30.0);
        phase += juce::MathConstants<double>::twoPi * frequency / demoSampleRate;
        return static_cast<float>(0.9 * std::sin(phase) * std::exp(-t * 7.0));
    });
}

// Noise with a short tonal thump.
void addSnare(juce::AudioBuffer<float>& buffer, double at, juce::Random& random)
{
    addVoice(buffer, at, 0.3, 0.1f, [&random](double t) {
        const double noise = (random.nextDouble() * 2.0 - 1.0) * 0.45 * std::exp(-t * 14.0);
        const double body = 0.35 * std::sin(juce::MathConstants<double>::twoPi * 185.0 * t) * std::exp(-t * 25.0);
        return static_cast<float>(noise + body);
    });
}

// The difference of successive noise samples tilts the noise towards the top
// octaves, which is all a closed hi-hat needs.
void addHiHat(juce::AudioBuffer<float>& buffer, double at, float level, juce::Random& random)
{
    float previous = 0.0f;
    addVoice(buffer, at, 0.06, -0.3f, [&random, &previous, level](double t) {
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        const float bright = 0.5f * (noise - previous);
        previous = noise;
        return bright * level * static_cast<float>(std::exp(-t * 60.0));
    });
}

// A band-limited sawtooth-like tone: the first eight harmonics at 1/k,
// slightly detuned pairs for width, with a soft attack and a slow decay.
void addChordNote(juce::AudioBuffer<float>& buffer, double at, double lengthSeconds, double frequency, float pan)
{
    addVoice(buffer, at, lengthSeconds, pan, [frequency, lengthSeconds](double t) {
        double sum = 0.0;
        for (int k = 1; k <= 8; ++k)
        {
            const double harmonic = static_cast<double>(k);
            sum += (std::sin(juce::MathConstants<double>::twoPi * frequency * harmonic * t) + std::sin(juce::MathConstants<double>::twoPi * frequency * 1.003 * harmonic * t))
                   / harmonic;
        }
        const double attack = std::min(1.0, t / 0.03);
        const double release = std::min(1.0, (lengthSeconds - t) / 0.05);
        return static_cast<float>(0.05 * sum * attack * release * std::exp(-t * 0.6));
    });
}

double midiToHertz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void addChord(juce::AudioBuffer<float>& buffer, double at, double lengthSeconds, const std::vector<int>& notes)
{
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const float pan = (i % 2 == 0) ? -0.4f : 0.4f;
        addChordNote(buffer, at, lengthSeconds, midiToHertz(notes[i]), pan);
    }
}

void addDrums(juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int beat = 0; beat < beatsPerBar * bars; ++beat)
    {
        const double at = beat * beatSeconds;
        if (beat % 2 == 0)
            addKick(buffer, at);
        else
            addSnare(buffer, at, random);

        addHiHat(buffer, at, 0.5f, random);
        addHiHat(buffer, at + beatSeconds / 2.0, 0.3f, random);
    }
    // A pickup kick into the second bar keeps the pattern from sounding looped.
    addKick(buffer, 3.0 * beatSeconds + 0.75 * beatSeconds);
}

void normalise(juce::AudioBuffer<float>& buffer)
{
    const float peak = buffer.getMagnitude(0, buffer.getNumSamples());
    if (peak > 0.0f)
        buffer.applyGain(static_cast<float>(peakLevel) / peak);
}
} // namespace

juce::AudioBuffer<float> makeDemoPhrase()
{
    const double barSeconds = beatsPerBar * beatSeconds;
    juce::AudioBuffer<float> buffer(2, toSamples(bars * barSeconds));
    buffer.clear();

    juce::Random random(0x5a6f726cll);
    addDrums(buffer, random);
    addChord(buffer, 0.0, barSeconds, { 57, 60, 64, 67 });
    addChord(buffer, barSeconds, barSeconds, { 53, 57, 60, 64 });

    normalise(buffer);
    return buffer;
}
} // namespace render
