/*
 * Runs the renderer's command line. After parsing, it either prints help, lists presets or runs
 * one render. A render loads the input (a file or the demo phrase), opens the WAV and optional
 * spectrogram outputs, loads the plug-in at the input's rate, and prepares its buses. It then
 * applies the preset followed by the individual settings, and streams the input plus a tail
 * through the plug-in in blocks to every output. Outputs are committed only after processing
 * finishes. SIGINT or SIGTERM sets a flag that is checked after each block, and each outcome maps
 * to an exit code.
 */
#include "RenderJob.h"

#include "AudioFiles.h"
#include "OfflineRenderer.h"
#include "PluginLoader.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "Spectrogram.h"

#include <cmath>
#include <csignal>
#include <iostream>
#include <optional>

namespace render
{
namespace
{
// Written only by the signal handler and read once per rendered block. volatile sig_atomic_t is
// the type a handler may portably assign to.
volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void requestInterrupt(int) { interruptRequested = 1; }

// Each step reports how it went; the first failure ends the run.
struct Outcome
{
    int exitCode = exitSuccess;
    juce::String message;

    bool failed() const { return exitCode != exitSuccess; }
};

Outcome failIf(const juce::String& error, int exitCode)
{
    // An empty error means success. Otherwise the message is kept with the exit code the caller
    // chose.
    return error.isEmpty() ? Outcome {} : Outcome { exitCode, error };
}

int report(const Outcome& outcome)
{
    if (outcome.failed())
        std::cerr << "zorlup-render: " << outcome.message << std::endl;
    return outcome.exitCode;
}

// An explicit --tail option wins. Otherwise the plug-in's reported tail is clamped to
// 0..maxTailSeconds, and an infinite or NaN report is treated as maxTailSeconds. Example: 2.5 s at
// 48000 Hz gives 120000 samples.
juce::int64 tailSamples(const RenderOptions& options, juce::AudioPluginInstance& instance, double sampleRate)
{
    const double reported = instance.getTailLengthSeconds();
    const double seconds = options.tailSeconds.value_or(
        std::isfinite(reported) ? juce::jlimit(0.0, maxTailSeconds, reported) : maxTailSeconds);
    return static_cast<juce::int64>(std::llround(seconds * sampleRate));
}

// The picture's file is opened before anything is rendered, so an unwritable
// path fails fast; the analysers follow once the length is known.
class SpectrogramOutput
{
public:
    explicit SpectrogramOutput(const juce::File& target) : file(target) {}

    juce::String open() { return file.open(); }

    // Both analysers must be sized to the final length before the first push.
    void start(juce::int64 totalSamples)
    {
        input.emplace(totalSamples, spectrogramPanelWidth);
        output.emplace(totalSamples, spectrogramPanelWidth);
    }

    void push(const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& wet)
    {
        input->push(dry);
        output->push(wet);
    }

    // The analysers are finished, the comparison is painted, and the PNG is written to the
    // released stream. The stream is then destroyed so that the file is closed before commit()
    // moves it.
    juce::String commit(double sampleRate, juce::int64 inputLength)
    {
        input->finish();
        output->finish();
        const auto picture = paintComparison(*input, *output, sampleRate, inputLength);

        auto stream = file.releaseStream();
        const bool written = juce::PNGImageFormat().writeImageToStream(picture, *stream);
        stream->flush();
        const bool ok = written && stream->getStatus().wasOk();
        stream.reset();
        return ok ? file.commit() : cannotWrite(file.target(), "the disk refused the picture");
    }

private:
    PendingFile file;
    std::optional<SpectrogramAnalyser> input;
    std::optional<SpectrogramAnalyser> output;
};

struct LoadedInput
{
    InputSignal signal;
    Outcome outcome;
};

LoadedInput loadInput(const RenderOptions& options)
{
    // Without an input option the demo phrase is rendered, and that path cannot fail.
    if (! options.input.has_value())
        return { demoInput(), {} };
    auto opened = openInputFile(*options.input);
    return { std::move(opened.signal), failIf(opened.error, exitFailure) };
}

// The preset comes before the settings so that individual values override it. An unknown preset
// counts as a usage error, while a missing parameter counts as an ordinary failure.
Outcome configure(juce::AudioPluginInstance& instance, const RenderOptions& options)
{
    if (options.preset.has_value())
        if (auto outcome = failIf(applyPreset(instance, *options.preset), exitUsage); outcome.failed())
            return outcome;
    return failIf(applySettings(instance, options.settings), exitFailure);
}

class Render
{
public:
    // Options are held by reference and must outlive the Render, which runCommandLine guarantees.
    // Nothing is opened until run().
    explicit Render(const RenderOptions& renderOptions) : options(renderOptions), wav(renderOptions.output) {}

    Outcome run()
    {
        // The input is loaded first because its channel count and sample rate are needed to open
        // the WAV and load the plug-in.
        auto loaded = loadInput(options);
        if (loaded.outcome.failed())
            return loaded.outcome;
        input = std::move(loaded.signal);

        // Outputs are opened before the plug-in loads, so an unwritable path fails without the
        // cost of loading it.
        if (auto outcome = openOutputs(); outcome.failed())
            return outcome;

        auto plugin = loadPlugin(options.plugin, input.sampleRate, options.blockSize);
        if (plugin.instance == nullptr)
            return { exitFailure, plugin.error };
        return renderThrough(*plugin.instance);
    }

private:
    Outcome openOutputs()
    {
        if (auto outcome = failIf(wav.open(input.numChannels, input.sampleRate), exitFailure); outcome.failed())
            return outcome;
        if (! options.spectrogram.has_value())
            return {};
        spectrogram.emplace(*options.spectrogram);
        return failIf(spectrogram->open(), exitFailure);
    }

    Outcome renderThrough(juce::AudioPluginInstance& instance)
    {
        const auto prepared = prepareForRendering(instance, input.numChannels, input.sampleRate, options.blockSize);
        if (auto outcome = failIf(prepared, exitFailure); outcome.failed())
            return outcome;
        if (auto outcome = configure(instance, options); outcome.failed())
            return outcome;

        // The source yields silence past its end, so this total covers the input followed by its
        // tail.
        const auto total = input.numSamples + tailSamples(options, instance, input.sampleRate);
        if (spectrogram.has_value())
            spectrogram->start(total);

        auto outcome = process(instance, total);
        // Resources are released whether processing completed or stopped.
        instance.releaseResources();
        if (outcome.failed())
            return outcome;
        return commit();
    }

    Outcome process(juce::AudioPluginInstance& instance, juce::int64 total)
    {
        // Whether the bar shows depends on the input's length in seconds, not on the total with
        // its tail.
        ProgressBar progress(total, ProgressBar::wanted(static_cast<double>(input.numSamples) / input.sampleRate));
        input.source->prepareToPlay(options.blockSize, input.sampleRate);

        juce::int64 done = 0;
        bool writeFailed = false;
        const bool completed = renderOffline(
            instance, *input.source, input.numChannels, total, options.blockSize,
            [&](const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& wet) {
                // Set on every block, so it reflects the block just written. A failure makes the
                // consumer return false, which stops the render.
                writeFailed = ! wav.write(wet);
                if (spectrogram.has_value())
                    spectrogram->push(dry, wet);
                done += wet.getNumSamples();
                progress.update(done);
                // An interrupt stops the render after the current block.
                return ! writeFailed && interruptRequested == 0;
            });
        input.source->releaseResources();

        if (completed)
            return {};
        // When the render did not complete, a write failure is reported as such. Anything else was
        // an interrupt, and because commit() is never reached, neither target is replaced.
        if (writeFailed)
            return { exitFailure, cannotWrite(options.output, "the disk refused the data") };
        return { exitInterrupted, "interrupted; nothing was written" };
    }

    Outcome commit()
    {
        // The picture is committed only after the WAV succeeded.
        if (auto outcome = failIf(wav.commit(), exitFailure); outcome.failed())
            return outcome;
        std::cout << "Wrote " << options.output.getFullPathName() << std::endl;

        if (! spectrogram.has_value())
            return {};
        if (auto outcome = failIf(spectrogram->commit(input.sampleRate, input.numSamples), exitFailure);
            outcome.failed())
            return outcome;
        std::cout << "Wrote " << options.spectrogram->getFullPathName() << std::endl;
        return {};
    }

    const RenderOptions& options;
    InputSignal input;
    WavOutput wav;
    std::optional<SpectrogramOutput> spectrogram;
};

int listPresets(const RenderOptions& options)
{
    // The preset list needs no input, so the plug-in is loaded at a fixed 48000 Hz.
    auto plugin = loadPlugin(options.plugin, 48000.0, options.blockSize);
    if (plugin.instance == nullptr)
        return report({ exitFailure, plugin.error });
    for (const auto& name : presetNames(*plugin.instance))
        std::cout << name << std::endl;
    return exitSuccess;
}
} // namespace

void stopRenderingOnInterrupt()
{
    // Both Ctrl-C and termination requests only raise the flag, so the render loop can stop
    // between blocks.
    std::signal(SIGINT, requestInterrupt);
    std::signal(SIGTERM, requestInterrupt);
}

int runCommandLine(const juce::StringArray& arguments)
{
    const auto parsed = parseArguments(arguments);
    if (parsed.error.isNotEmpty())
    {
        // Argument errors exit with the usage code and a pointer to --help.
        std::cerr << "zorlup-render: " << parsed.error << "\nTry 'zorlup-render --help'." << std::endl;
        return exitUsage;
    }

    const auto& options = parsed.options;
    if (options.showHelp)
    {
        std::cout << usageText();
        return exitSuccess;
    }
    if (options.listPresets)
        return listPresets(options);

    // Render is a temporary here, and parsed, which it refers to, lives until run() returns.
    return report(Render(options).run());
}
} // namespace render
