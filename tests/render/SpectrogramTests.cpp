// The spectrogram behind --spectrogram: what each column measures and where
// the picture draws it.

#include "Spectrogram.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using render::SpectrogramAnalyser;

constexpr double sampleRate = 48000.0;
constexpr int columns = 64;
// A bin-centred frequency, so the window's leakage is symmetric around it.
constexpr int sineBin = 43;
// Bin k of an fftSize-point transform is centred on k × sampleRate / fftSize, so this frequency
// falls exactly on bin 43 whatever fftSize is.
const double sineFrequency = sineBin * sampleRate / SpectrogramAnalyser::fftSize;

// Every channel gets the same sine, starting at phase 0 on sample 0; an amplitude of 1 is full
// scale, which the analyser reads as 0 dB.
juce::AudioBuffer<float> sine(int numSamples, int numChannels = 1, float amplitude = 1.0f)
{
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(channel, i,
                             amplitude * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi
                                                                     * sineFrequency * i / sampleRate)));
    return buffer;
}

// The last block is shorter when blockSize does not divide the length: 48000 samples in 512s make
// 93 full blocks and one of 384. A zero-length signal gets no push, only the single finish.
void pushInBlocks(SpectrogramAnalyser& analyser, const juce::AudioBuffer<float>& signal, int blockSize)
{
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const int length = std::min(blockSize, signal.getNumSamples() - start);
        juce::AudioBuffer<float> block(signal.getNumChannels(), length);
        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            block.copyFrom(channel, 0, signal, channel, start, length);
        analyser.push(block);
    }
    analyser.finish();
}

int loudestBin(const SpectrogramAnalyser& analyser, int column)
{
    // Only a strictly greater level replaces the current pick, so ties go to the lowest bin.
    int loudest = 0;
    for (int bin = 1; bin < SpectrogramAnalyser::numBins; ++bin)
        if (analyser.levelDb(column, bin) > analyser.levelDb(column, loudest))
            loudest = bin;
    return loudest;
}

float loudestLevel(const SpectrogramAnalyser& analyser, int column)
{
    return analyser.levelDb(column, loudestBin(analyser, column));
}
} // namespace

TEST(SpectrogramAnalyser, AFullScaleSineReadsZeroDecibelsAtItsBin)
{
    const auto signal = sine(48000);
    SpectrogramAnalyser analyser(signal.getNumSamples(), columns);
    pushInBlocks(analyser, signal, 512);

    // The frames of the first and last two columns reach past the signal.
    for (int column = 2; column < columns - 2; ++column)
    {
        EXPECT_EQ(loudestBin(analyser, column), sineBin) << "column " << column;
        EXPECT_NEAR(analyser.levelDb(column, sineBin), 0.0f, 0.05f) << "column " << column;
    }
}

TEST(SpectrogramAnalyser, MixesChannelsToMonoAtTheirAverageLevel)
{
    // Both channels carry 0.5 amplitude. Their average is 0.5, which is 20·log10(0.5) ≈ −6.02 dB,
    // whereas their sum would read 0 dB.
    auto signal = sine(24000, 2, 0.5f);
    SpectrogramAnalyser analyser(signal.getNumSamples(), columns);
    pushInBlocks(analyser, signal, 512);

    EXPECT_NEAR(analyser.levelDb(columns / 2, sineBin), -6.02f, 0.05f);
}

TEST(SpectrogramAnalyser, SilenceSitsAtTheFloorEverywhere)
{
    juce::AudioBuffer<float> silence(2, 10000);
    silence.clear();
    SpectrogramAnalyser analyser(silence.getNumSamples(), columns);
    // 10000 samples in blocks of 333 end with a 10-sample block (30 × 333 = 9990).
    pushInBlocks(analyser, silence, 333);

    for (int column = 0; column < columns; ++column)
        EXPECT_LE(loudestLevel(analyser, column), -96.0f) << "column " << column;
}

TEST(SpectrogramAnalyser, ColumnsFollowTheSignalInTime)
{
    // Silence for the first half, the sine for the second.
    constexpr int length = 96000;
    auto signal = sine(length);
    // The all-channel overload silences samples 0 to 47999, so the sine starts at column 32.
    signal.clear(0, length / 2);
    SpectrogramAnalyser analyser(length, columns);
    pushInBlocks(analyser, signal, 512);

    // At 1500 samples a column, one fftSize frame spans fftSize × 64 / 96000 columns, plus one.
    // That many columns on each side of column 32 are skipped, as is the last column.
    const int frameReach = 1 + SpectrogramAnalyser::fftSize * columns / length;
    for (int column = 0; column < columns / 2 - frameReach; ++column)
        EXPECT_LE(loudestLevel(analyser, column), -96.0f) << "column " << column;
    for (int column = columns / 2 + frameReach; column < columns - 1; ++column)
        EXPECT_NEAR(loudestLevel(analyser, column), 0.0f, 0.05f) << "column " << column;
}

TEST(SpectrogramAnalyser, GivesTheSameColumnsWhateverTheBlockSize)
{
    auto signal = sine(20000);
    // Clicks every 997 samples land at different offsets inside blocks of every tested size, so
    // state lost at a block boundary would change some column.
    for (int i = 0; i < signal.getNumSamples(); i += 997)
        signal.setSample(0, i, 0.9f);

    SpectrogramAnalyser reference(signal.getNumSamples(), columns);
    // The reference gets the whole signal as one block, and ASSERT_EQ demands bit-identical
    // levels, not close ones.
    pushInBlocks(reference, signal, signal.getNumSamples());

    for (int blockSize : { 1, 7, 512, 4096 })
    {
        SpectrogramAnalyser analyser(signal.getNumSamples(), columns);
        pushInBlocks(analyser, signal, blockSize);
        for (int column = 0; column < columns; ++column)
            for (int bin = 0; bin < SpectrogramAnalyser::numBins; ++bin)
                ASSERT_EQ(analyser.levelDb(column, bin), reference.levelDb(column, bin))
                    << "block " << blockSize << " column " << column << " bin " << bin;
    }
}

// Signals shorter than a frame, or with more columns than samples, still give
// every column, from the frames that reach them.
TEST(SpectrogramAnalyser, FillsEveryColumnOfVeryShortSignals)
{
    for (int length : { 0, 1, 100 })
    {
        // sine(0) yields an empty buffer, so the length-0 case reaches finish with nothing pushed.
        auto signal = sine(length);
        SpectrogramAnalyser analyser(length, render::spectrogramPanelWidth);
        pushInBlocks(analyser, signal, 64);

        const auto picture = render::paintSpectrogram(analyser, sampleRate);
        EXPECT_EQ(picture.getWidth(), render::spectrogramPanelWidth) << "length " << length;
    }
}

TEST(SpectrogramPicture, DrawsASineAtItsHeightOnALogFrequencyScale)
{
    const auto signal = sine(48000);
    SpectrogramAnalyser analyser(signal.getNumSamples(), render::spectrogramPanelWidth);
    pushInBlocks(analyser, signal, 512);
    const auto picture = render::paintSpectrogram(analyser, sampleRate);

    ASSERT_EQ(picture.getWidth(), render::spectrogramPanelWidth);
    ASSERT_EQ(picture.getHeight(), render::spectrogramPanelHeight);

    const int x = picture.getWidth() / 2;
    int brightestRow = 0;
    for (int y = 1; y < picture.getHeight(); ++y)
        if (picture.getPixelAt(x, y).getPerceivedBrightness()
            > picture.getPixelAt(x, brightestRow).getPerceivedBrightness())
            brightestRow = y;

    // 20 Hz at the bottom, half the sample rate at the top.
    const double heightFraction = std::log(sineFrequency / 20.0) / std::log(sampleRate / 2.0 / 20.0);
    // Row 0 is the top of the picture, hence 1 minus the fraction.
    const double expectedRow = (1.0 - heightFraction) * picture.getHeight();
    EXPECT_NEAR(brightestRow, expectedRow, 2.0);
}

TEST(SpectrogramPicture, ComparisonHoldsBothPanelsSideBySide)
{
    const auto loud = sine(4800);
    juce::AudioBuffer<float> quiet(1, 4800);
    quiet.clear();
    SpectrogramAnalyser input(loud.getNumSamples(), render::spectrogramPanelWidth);
    SpectrogramAnalyser output(quiet.getNumSamples(), render::spectrogramPanelWidth);
    pushInBlocks(input, loud, 512);
    pushInBlocks(output, quiet, 512);

    const auto picture = render::paintComparison(input, output, sampleRate, 2400);

    EXPECT_GT(picture.getWidth(), 2 * render::spectrogramPanelWidth);
    EXPECT_GT(picture.getHeight(), render::spectrogramPanelHeight);

    // The loud input lights up the left half only.
    const auto brightestInHalf = [&picture](int from, int to) {
        float brightest = 0.0f;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < picture.getHeight(); ++y)
                brightest = std::max(brightest, picture.getPixelAt(x, y).getPerceivedBrightness());
        return brightest;
    };
    // The output panel is silent, so only the input, on the left, may reach 0.9 brightness.
    const int middle = picture.getWidth() / 2;
    EXPECT_GT(brightestInHalf(0, middle), 0.9f);
    EXPECT_LT(brightestInHalf(middle, picture.getWidth()), 0.9f);
}
