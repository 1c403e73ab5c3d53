/*
 * Runs every registered benchmark through a reporter that keeps one nanoseconds-per-frame figure
 * per run, prints that reporter's ratio summary, then prints how many bytes one processor instance
 * holds in its delay lines at 48 and 96 kHz. The steps go in order: register the runs, let
 * benchmark::Initialize take its flags, stop on anything left over, run, summarise, and shut down
 * last.
 */
#include "RatioReporter.h"

#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>

void registerChainBenchmarks();

namespace
{
// Counts only the floats in use (size), not any spare capacity the vector may hold.
std::size_t lineBytes(const std::vector<float>& line) { return line.size() * sizeof(float); }

// What one instance keeps allocated for its delay lines after prepareToPlay.
std::size_t delayLineBytes(double sampleRate)
{
    // A fresh instance for each call; the 512-frame block size here only serves prepareToPlay and
    // does not depend on the benchmark sweep.
    ZorlupFXAudioProcessor processor;
    processor.prepareToPlay(sampleRate, 512);

    const auto& melt = processor.meltProcessor;
    // A multichannel buffer costs channels times samples floats, 4 bytes each on the usual
    // platforms.
    std::size_t bytes = static_cast<std::size_t>(melt.delayBuffer.getNumChannels() * melt.delayBuffer.getNumSamples()) * sizeof(float);

    const auto& abyss = processor.abyssProcessor;
    bytes += lineBytes(abyss.delayBufferLeft) + lineBytes(abyss.delayBufferRight);
    for (std::size_t k = 0; k < AbyssProcessor::numCombs; ++k)
        bytes += lineBytes(abyss.combBuffersLeft[k]) + lineBytes(abyss.combBuffersRight[k]);
    for (std::size_t k = 0; k < AbyssProcessor::numAllpasses; ++k)
        bytes += lineBytes(abyss.allpassBuffersLeft[k]) + lineBytes(abyss.allpassBuffersRight[k]);
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    // Processors need JUCE's message manager, so it stays up for the whole program, including the
    // delay-line sizing after the benchmarks.
    juce::ScopedJuceInitialiser_GUI juce;

    registerChainBenchmarks();
    benchmark::Initialize(&argc, argv);
    // Any argument the library did not recognise ends the program with status 1 before a single
    // run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();

    // Only these two rates are sized; 44.1 kHz from the sweep is not printed.
    for (const double sampleRate : { 48000.0, 96000.0 })
        std::printf("delay-line memory per instance at %.0f Hz: %zu bytes\n", sampleRate, delayLineBytes(sampleRate));

    benchmark::Shutdown();
    return 0;
}
