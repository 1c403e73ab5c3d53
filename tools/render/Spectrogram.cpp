/*
 * Measures a signal's spectrum while it streams and draws the result as images.
 * SpectrogramAnalyser keeps a ring of the newest fftSize mono samples. Each pushed sample may
 * complete the frame of one or more picture columns, which is then windowed, transformed and
 * stored as dB per bin, and finish pads with silence until every column exists. paintSpectrogram
 * maps each pixel row to a log-spaced frequency band and each pixel column to an analyser column,
 * colouring by level. paintComparison lays two such panels side by side with titles, axes and an
 * input-end line.
 */
#include "Spectrogram.h"

#include <algorithm>
#include <cmath>

namespace render
{
namespace
{
// Levels are clamped here: silent bins read exactly -96 dB, the dark end of the colour map.
constexpr float floorDb = -96.0f;
constexpr double lowestFrequency = 20.0;

// Dark for silence, through the plug-in's own violet and magenta, to pale
// yellow for full scale.
juce::Colour levelColour(float db)
{
    // Built once, on first use, with colour stops at 0, 0.3, 0.55, 0.8 and 1.
    static const juce::ColourGradient map = [] {
        juce::ColourGradient gradient(juce::Colour(8, 6, 20), 0.0f, 0.0f, juce::Colour(255, 246, 200), 1.0f, 0.0f,
                                      false);
        gradient.addColour(0.3, juce::Colour(62, 12, 120));
        gradient.addColour(0.55, juce::Colour(200, 0, 127));
        gradient.addColour(0.8, juce::Colour(255, 140, 40));
        return gradient;
    }();
    // Maps -96..0 dB onto 0..1; for example, -48 dB gives (-48 + 96) / 96 = 0.5. Anything above 0
    // dB is clamped to the top colour.
    const double position = juce::jlimit(0.0, 1.0, static_cast<double>((db - floorDb) / -floorDb));
    return map.getColourAtPosition(position);
}

// The frequency at a height in the panel, 0 at the bottom and 1 at the top.
double frequencyAt(double heightFraction, double sampleRate)
{
    const double highest = sampleRate / 2.0;
    // A log scale from 20 Hz to Nyquist. At 48 kHz the ratio is 24000 / 20 = 1200, so half height
    // is 20 × √1200 ≈ 693 Hz.
    return lowestFrequency * std::pow(highest / lowestFrequency, heightFraction);
}

double heightFractionOf(double frequency, double sampleRate)
{
    // The inverse of frequencyAt; for example, 1 kHz at 48 kHz gives ln 50 / ln 1200 ≈ 0.552.
    return std::log(frequency / lowestFrequency) / std::log(sampleRate / 2.0 / lowestFrequency);
}

// High rows span many bins and show the loudest of them; low rows fall between
// two bins and blend them, so the bass is not drawn as coarse steps.
float rowLevel(const SpectrogramAnalyser& analyser, int column, double lowBin, double highBin)
{
    // These are the bins whose centres lie inside [lowBin, highBin]. Two or more such bins take
    // the maximum, while one or none blends the two bins around the band's centre.
    const int firstBin = static_cast<int>(std::ceil(lowBin));
    const int lastBin = std::min(SpectrogramAnalyser::numBins - 1, static_cast<int>(std::floor(highBin)));
    if (lastBin > firstBin)
    {
        float loudest = floorDb;
        for (int bin = firstBin; bin <= lastBin; ++bin)
            loudest = std::max(loudest, analyser.levelDb(column, bin));
        return loudest;
    }

    // Capped at the last bin, so near the top both indices can be the same bin and nothing past
    // the column is read. At 48 kHz the bottom row spans bins ≈0.853 to 0.884, centre 0.869,
    // giving 13% of bin 0 plus 87% of bin 1.
    const double centre = std::min(0.5 * (lowBin + highBin), static_cast<double>(SpectrogramAnalyser::numBins - 1));
    const int below = static_cast<int>(std::floor(centre));
    const int above = std::min(below + 1, SpectrogramAnalyser::numBins - 1);
    const auto blend = static_cast<float>(centre - below);
    return (1.0f - blend) * analyser.levelDb(column, below) + blend * analyser.levelDb(column, above);
}

juce::String frequencyLabel(double frequency)
{
    // Truncates to whole units, so 1000 gives '1k' and 10000 gives '10k'.
    return frequency >= 1000.0 ? juce::String(static_cast<int>(frequency / 1000.0)) + "k"
                               : juce::String(static_cast<int>(frequency));
}

// A step of 0.5, 1, 2 or 5 times a power of ten that gives a handful of ticks.
double timeTickStep(double totalSeconds)
{
    // Steps run 0.5, 1, 2, 5, 10, 20, 50…, and the first giving at most 10 intervals wins. For 12
    // s, 24 and 12 intervals are too many, so the step is 2, with ticks from 0 to 12.
    double step = 0.5;
    for (int i = 0; totalSeconds / step > 10.0; ++i)
        step *= (i % 3 == 2) ? 2.5 : 2.0;
    return step;
}

// Layout in pixels, shared by drawPanel and paintComparison.
constexpr int margin = 12;
constexpr int titleHeight = 22;
constexpr int axisWidth = 34;
constexpr int timeAxisHeight = 18;
const juce::Colour background(14, 12, 24);
const juce::Colour textColour(220, 215, 235);

void drawFrequencyAxis(juce::Graphics& g, juce::Rectangle<int> panel, double sampleRate)
{
    g.setFont(11.0f);
    for (double frequency : { 100.0, 1000.0, 10000.0 })
    {
        // A line at or above Nyquist would fall outside the panel; for example, 10 kHz is skipped
        // at a 16 kHz sample rate.
        if (frequency >= sampleRate / 2.0)
            continue;
        // Rounded height from the bottom: 1 kHz at 48 kHz sits about 110 of 200 pixels up.
        const auto y = panel.getBottom()
                       - static_cast<int>(std::lround(heightFractionOf(frequency, sampleRate) * panel.getHeight()));
        g.setColour(juce::Colours::white.withAlpha(0.25f));
        g.drawHorizontalLine(y, static_cast<float>(panel.getX()), static_cast<float>(panel.getRight()));
        g.setColour(textColour);
        g.drawText(frequencyLabel(frequency), panel.getX() - axisWidth, y - 7, axisWidth - 4, 14,
                   juce::Justification::centredRight);
    }
}

void drawTimeAxis(juce::Graphics& g, juce::Rectangle<int> panel, double totalSeconds)
{
    // With zero length the x position below would divide by zero.
    if (totalSeconds <= 0.0)
        return;
    g.setFont(11.0f);
    g.setColour(textColour);
    const double step = timeTickStep(totalSeconds);
    for (int tick = 0; tick * step <= totalSeconds; ++tick)
    {
        const double t = tick * step;
        const auto x = panel.getX() + static_cast<int>(std::lround(t / totalSeconds * panel.getWidth()));
        g.drawVerticalLine(x, static_cast<float>(panel.getBottom()), static_cast<float>(panel.getBottom() + 4));
        // Sub-second steps need one decimal ('0.5 s'); whole steps print as integers.
        const auto label = step < 1.0 ? juce::String(t, 1) : juce::String(juce::roundToInt(t));
        g.drawText(label + " s", x - 20, panel.getBottom() + 4, 40, 14, juce::Justification::centred);
    }
}

void drawInputEnd(juce::Graphics& g, juce::Rectangle<int> panel, juce::int64 inputLength, juce::int64 totalSamples)
{
    // Nothing is drawn when there is no tail, that is, when the input fills the whole analysed
    // length.
    if (totalSamples <= 0 || inputLength >= totalSamples)
        return;
    // Truncated, not rounded, to a pixel column.
    const auto x = panel.getX()
                   + static_cast<int>(static_cast<double>(inputLength) / static_cast<double>(totalSamples)
                                      * panel.getWidth());
    g.setColour(juce::Colours::white.withAlpha(0.6f));
    const float dashes[] = { 4.0f, 4.0f };
    g.drawDashedLine(juce::Line<float>(static_cast<float>(x), static_cast<float>(panel.getY()),
                                       static_cast<float>(x), static_cast<float>(panel.getBottom())),
                     dashes, 2);
}

void drawPanel(juce::Graphics& g, juce::Point<int> origin, const juce::String& title,
               const SpectrogramAnalyser& analyser, double sampleRate, juce::int64 inputLength)
{
    // The panel sits to the right of an axisWidth strip, where drawFrequencyAxis writes its
    // labels, and below the title line.
    const juce::Rectangle<int> panel(origin.x + axisWidth, origin.y + titleHeight, spectrogramPanelWidth,
                                     spectrogramPanelHeight);
    g.setColour(textColour);
    g.setFont(14.0f);
    g.drawText(title, panel.getX(), origin.y, panel.getWidth(), titleHeight - 4, juce::Justification::centredLeft);

    g.drawImageAt(paintSpectrogram(analyser, sampleRate), panel.getX(), panel.getY());
    drawFrequencyAxis(g, panel, sampleRate);
    // The duration comes from the analyser's own total, so each panel's ticks span that analyser's
    // length.
    drawTimeAxis(g, panel, static_cast<double>(analyser.getTotalSamples()) / sampleRate);
    drawInputEnd(g, panel, inputLength, analyser.getTotalSamples());
}
} // namespace

// Out-of-range sizes are clamped: a negative total becomes 0 and fewer than one column becomes
// one. writePosition starts at fftSize/2 to match samplesSeen, as if half a frame of silence had
// already been written.
SpectrogramAnalyser::SpectrogramAnalyser(juce::int64 totalSamplesToAnalyse, int columns)
    : totalSamples(std::max<juce::int64>(0, totalSamplesToAnalyse)),
      numColumns(std::max(1, columns)),
      window(static_cast<size_t>(fftSize)),
      history(static_cast<size_t>(fftSize), 0.0f),
      scratch(static_cast<size_t>(2 * fftSize), 0.0f),
      levels(static_cast<size_t>(numColumns) * static_cast<size_t>(numBins), floorDb),
      writePosition(static_cast<size_t>(fftSize / 2))
{
    // Not normalised, so the window sums to about N/2, as the scale in analyseNewestFrame assumes.
    juce::dsp::WindowingFunction<float>::fillWindowingTables(window.data(), window.size(),
                                                              juce::dsp::WindowingFunction<float>::hann, false);
}

void SpectrogramAnalyser::push(const juce::AudioBuffer<float>& block)
{
    const int channels = block.getNumChannels();
    if (channels == 0)
        return;
    // Averages rather than sums the channels, so full scale on both stereo channels stays full
    // scale, and opposite-phase channels cancel.
    const float channelWeight = 1.0f / static_cast<float>(channels);
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        float sum = 0.0f;
        for (int channel = 0; channel < channels; ++channel)
            sum += block.getSample(channel, i);
        pushSample(sum * channelWeight);
    }
}

void SpectrogramAnalyser::finish()
{
    // Silence is pushed until the last column's frame is complete; columns already analysed are
    // left untouched.
    while (nextColumn < numColumns)
        pushSample(0.0f);
}

float SpectrogramAnalyser::levelDb(int column, int bin) const
{
    // Stored column by column: column c's numBins levels are contiguous. Callers keep column below
    // getNumColumns and bin below numBins.
    return levels[static_cast<size_t>(column) * static_cast<size_t>(numBins) + static_cast<size_t>(bin)];
}

juce::int64 SpectrogramAnalyser::frameEnd(int column) const
{
    // A column's moment is column × totalSamples / numColumns in integer division, and its frame
    // ends fftSize later on the samplesSeen count. For example, with 48000 samples over 480
    // columns, column 10 sits at sample 1000 and is analysed when samplesSeen reaches 3048, after
    // 2024 real samples.
    return static_cast<juce::int64>(column) * totalSamples / numColumns + fftSize;
}

void SpectrogramAnalyser::pushSample(float sample)
{
    // The ring always holds the newest fftSize samples, overwriting the oldest.
    history[writePosition] = sample;
    writePosition = (writePosition + 1) % history.size();
    ++samplesSeen;

    // Columns closer together than one sample share a frame.
    while (nextColumn < numColumns && frameEnd(nextColumn) <= samplesSeen)
    {
        analyseNewestFrame();
        ++nextColumn;
    }
}

void SpectrogramAnalyser::analyseNewestFrame()
{
    // The oldest sample sits at writePosition.
    for (size_t i = 0; i < history.size(); ++i)
        scratch[i] = history[(writePosition + i) % history.size()] * window[i];
    // The transform works in place over 2 × fftSize floats, so the second half still holds the
    // previous frame's results and is cleared first.
    std::fill(scratch.begin() + fftSize, scratch.end(), 0.0f);
    // true keeps only the non-negative frequencies, so the first numBins entries are the
    // magnitudes read below.
    fft.performFrequencyOnlyForwardTransform(scratch.data(), true);

    // A Hann window sums to N/2, and a sine's energy is split between the
    // positive and negative frequencies: 4/N brings a full-scale sine to 1.
    const float scale = 4.0f / static_cast<float>(fftSize);
    auto* column = levels.data() + static_cast<size_t>(nextColumn) * static_cast<size_t>(numBins);
    for (size_t bin = 0; bin < static_cast<size_t>(numBins); ++bin)
        column[bin] = juce::Decibels::gainToDecibels(scratch[bin] * scale, floorDb);
}

juce::Image paintSpectrogram(const SpectrogramAnalyser& analyser, double sampleRate)
{
    juce::Image image(juce::Image::RGB, spectrogramPanelWidth, spectrogramPanelHeight, false);
    // The bin spacing; for example, 48000 / 2048 ≈ 23.44 Hz.
    const double binHz = sampleRate / SpectrogramAnalyser::fftSize;
    const double rows = spectrogramPanelHeight;

    for (int y = 0; y < spectrogramPanelHeight; ++y)
    {
        // Image row 0 is the top, so row y covers heights (rows − y − 1)/rows to (rows − y)/rows:
        // the bottom row starts at 20 Hz and the top row ends at Nyquist.
        const double lowBin = frequencyAt((rows - y - 1) / rows, sampleRate) / binHz;
        const double highBin = frequencyAt((rows - y) / rows, sampleRate) / binHz;
        for (int x = 0; x < spectrogramPanelWidth; ++x)
        {
            // Picks the analyser column at or below the pixel's share of the width. With 480
            // columns each pixel gets its own column; with 240, each column is drawn twice.
            const int column = x * analyser.getNumColumns() / spectrogramPanelWidth;
            image.setPixelAt(x, y, levelColour(rowLevel(analyser, column, lowBin, highBin)));
        }
    }
    return image;
}

juce::Image paintComparison(const SpectrogramAnalyser& input, const SpectrogramAnalyser& output, double sampleRate,
                            juce::int64 inputLength)
{
    const int panelBlockWidth = axisWidth + spectrogramPanelWidth;
    // The right margin leaves room for the last time label, centred on the edge.
    const int width = margin + 2 * panelBlockWidth + margin + 2 * margin;
    const int height = margin + titleHeight + spectrogramPanelHeight + timeAxisHeight + margin;

    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(background);
    // Both panels get the same inputLength, so the dashed line marks the same moment in each.
    drawPanel(g, { margin, margin }, "Input", input, sampleRate, inputLength);
    drawPanel(g, { margin + panelBlockWidth + margin, margin }, "Output", output, sampleRate, inputLength);
    return image;
}
} // namespace render
