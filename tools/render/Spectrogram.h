#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace render
{
// Magnitude spectra of a signal at evenly spaced moments, one per picture
// column, computed while the audio streams past: a render of any length needs
// no more memory than the picture.
class SpectrogramAnalyser
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2 + 1;

    SpectrogramAnalyser(juce::int64 totalSamples, int numColumns);

    // Mixes the block's channels to mono and analyses every frame it completes.
    void push(const juce::AudioBuffer<float>& block);
    // Analyses the frames that reach past the end, as if silence followed.
    void finish();

    int getNumColumns() const { return numColumns; }
    juce::int64 getTotalSamples() const { return totalSamples; }
    // Level of one bin in dB, where a full-scale sine centred on a bin reads 0.
    float levelDb(int column, int bin) const;

private:
    void pushSample(float sample);
    void analyseNewestFrame();
    juce::int64 frameEnd(int column) const;

    juce::int64 totalSamples;
    int numColumns;
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> window;
    std::vector<float> history;
    std::vector<float> scratch;
    std::vector<float> levels;
    size_t writePosition = 0;
    // Counted from half a frame before the first sample, so that each column's
    // frame is centred on its moment.
    juce::int64 samplesSeen = fftSize / 2;
    int nextColumn = 0;
};

inline constexpr int spectrogramPanelWidth = 480;
inline constexpr int spectrogramPanelHeight = 200;

// One panel: time left to right, frequency bottom to top on a log scale.
juce::Image paintSpectrogram(const SpectrogramAnalyser& analyser, double sampleRate);

// Input and output panels side by side on a shared time axis, labelled, with
// a line where the input ends and the tail begins.
juce::Image paintComparison(const SpectrogramAnalyser& input, const SpectrogramAnalyser& output, double sampleRate,
                            juce::int64 inputLength);
} // namespace render
