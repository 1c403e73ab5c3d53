/*
 * Registers, for each sample rate and block size in the sweep, one run of JUCE's reverb as the
 * peer and, for each setting, a run of the whole processor and one of each of its three stages
 * alone. Every run pushes the same seeded stereo noise through runBlocks, which reports
 * nanoseconds per frame. Each run also gets a "min" statistic from fastest, which RatioReporter
 * prefers when there are repetitions. The settings are three fixed records plus every factory
 * preset, each preset's spaces turned into dashes.
 */
#include "BenchSettings.h"

#include "PluginProcessor.h"
#include "dsp/GrimeStage.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <memory>

namespace
{
juce::AudioBuffer<float> benchNoise(int numSamples)
{
    // The fixed seed gives the same noise to every run and every process; samples lie in [-0.5,
    // 0.5).
    juce::Random random(42);
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(channel, i, random.nextFloat() - 0.5f);
    return buffer;
}

// The counter comes out as seconds / (iterations × blockSize × 1e-9): 1000 blocks of 512 frames in
// 0.01 s give 0.01 / 0.000512, about 19.5 ns per frame.
void reportNanosecondsPerFrame(benchmark::State& state, int blockSize)
{
    // An inverted iteration-invariant rate turns "blocks per second" into
    // nanoseconds per stereo frame.
    state.counters["ns/frame"] = benchmark::Counter(blockSize * 1e-9,
                                                    benchmark::Counter::kIsIterationInvariantRate
                                                        | benchmark::Counter::kInvert);
}

// The source block is copied into the working block every iteration so every
// run sees the same audio; the copy is part of every benchmark, the peer's too.
template <typename ProcessFunction>
void runBlocks(benchmark::State& state, int blockSize, ProcessFunction&& processBlock)
{
    const auto source = benchNoise(blockSize);
    juce::AudioBuffer<float> work(2, blockSize);

    for (auto _ : state)
    {
        // Passing true lets the copy reuse the work buffer's storage, so the timed loop does not
        // allocate.
        work.makeCopyOf(source, true);
        processBlock(work);
        // Without these two calls the compiler could drop processing whose output nothing reads.
        benchmark::DoNotOptimize(work.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    reportNanosecondsPerFrame(state, blockSize);
}

void chain(benchmark::State& state, double sampleRate, int blockSize, BenchSetting setting)
{
    auto processor = std::make_unique<ZorlupFXAudioProcessor>();
    // Rate and block size are set as a host would, before prepareToPlay.
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
    // All six values of the setting go in once, before timing starts.
    Parameters::setAllNotifyingHost(processor->parameters, setting.values());
    juce::MidiBuffer midi;

    runBlocks(state, blockSize, [&](juce::AudioBuffer<float>& block) { processor->processBlock(block, midi); });
}

void melt(benchmark::State& state, double sampleRate, int blockSize, BenchSetting setting)
{
    MeltProcessor stage;
    stage.prepare(sampleRate);

    // setAmount runs inside the timed loop, so its cost for each block is counted along with
    // process.
    runBlocks(state, blockSize, [&](juce::AudioBuffer<float>& block) {
        stage.setAmount(setting.melt);
        stage.process(block);
    });
}

// The sample rate is unused; settings and levels are derived once from the grime value, outside
// the timed loop.
void grime(benchmark::State& state, double, int blockSize, BenchSetting setting)
{
    double counter = 0.0;
    float heldLeft = 0.0f;
    float heldRight = 0.0f;

    const auto settings = Grime::settingsFor(setting.grime);
    const auto levels = Grime::levelsFor(settings.bitDepth);

    runBlocks(state, blockSize, [&](juce::AudioBuffer<float>& block) {
        Grime::process(block, settings, levels, { counter, heldLeft, heldRight });
    });
}

void abyss(benchmark::State& state, double sampleRate, int blockSize, BenchSetting setting)
{
    AbyssProcessor stage;
    stage.prepare(sampleRate, blockSize);

    runBlocks(state, blockSize, [&](juce::AudioBuffer<float>& block) {
        stage.setAmount(setting.abyss);
        stage.process(block);
    });
}

// The peer: JUCE's plain reverb on the same buffers.
void reverb(benchmark::State& state, double sampleRate, int blockSize)
{
    juce::Reverb peer;
    peer.setSampleRate(sampleRate);
    // Default-constructed reverb parameters, the same for every rate and block size.
    peer.setParameters({});

    runBlocks(state, blockSize, [&](juce::AudioBuffer<float>& block) {
        peer.processStereo(block.getWritePointer(0), block.getWritePointer(1), block.getNumSamples());
    });
}

// Other work on the machine can only slow a repetition down, never speed it
// up, so the fastest repetition is the fairest figure for the chain and the
// peer alike.
double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

template <typename... Args>
void registerRun(const std::string& name, Args&&... args)
{
    // Registers the run and adds a statistic named "min" computed by fastest over its repetitions.
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)->ComputeStatistics("min", fastest);
}

// nameOf("chain", 48000.0, 512, "mid") gives "chain/48000/512/mid"; without a setting,
// "reverb/48000/512"; the rate is cut to a whole number.
std::string nameOf(const char* kind, double sampleRate, int blockSize, const juce::String& setting = {})
{
    auto name = juce::String(kind) + "/" + juce::String(static_cast<int>(sampleRate)) + "/" + juce::String(blockSize);
    if (setting.isNotEmpty())
        name << "/" << setting;
    return name.toStdString();
}
} // namespace

std::vector<BenchSetting> benchSettings()
{
    std::vector<BenchSetting> settings = {
        { "default", 0.0f, 0.0f, 0.0f, 100.0f, 50.0f, 50.0f },
        { "mid", 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f },
        { "max", 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f },
    };

    // Each call builds a fresh PresetManager, and registerChainBenchmarks calls this once for each
    // rate and block pair, 12 times.
    for (auto preset : PresetManager().presets)
    {
        // Turning spaces into dashes keeps each run name free of spaces.
        preset.name = preset.name.replaceCharacter(' ', '-');
        settings.push_back(preset);
    }

    return settings;
}

void registerChainBenchmarks()
{
    for (const double sampleRate : benchSampleRates)
    {
        for (const int blockSize : benchBlockSizes)
        {
            // Each rate and block pair gets one peer run, which the summary divides every other
            // run at that pair by.
            registerRun(nameOf("reverb", sampleRate, blockSize), reverb, sampleRate, blockSize);

            for (const auto& setting : benchSettings())
            {
                registerRun(nameOf("chain", sampleRate, blockSize, setting.name), chain, sampleRate, blockSize, setting);
                registerRun(nameOf("melt", sampleRate, blockSize, setting.name), melt, sampleRate, blockSize, setting);
                registerRun(nameOf("grime", sampleRate, blockSize, setting.name), grime, sampleRate, blockSize, setting);
                registerRun(nameOf("abyss", sampleRate, blockSize, setting.name), abyss, sampleRate, blockSize, setting);
            }
        }
    }
}
