#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One parameter setting the benchmarks run at, in plain 0..100 values.
struct BenchSetting
{
    juce::String name;
    float melt, grime, abyss, mix, inputGain, outputGain;
};

std::vector<BenchSetting> benchSettings();

inline constexpr double benchSampleRates[] = { 44100.0, 48000.0, 96000.0 };
inline constexpr int benchBlockSizes[] = { 32, 128, 512, 2048 };
