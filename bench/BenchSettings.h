#pragma once

#include "presets/PresetManager.h"

#include <vector>

// One parameter setting the benchmarks run at: a name and six plain values,
// the same record as a factory preset.
using BenchSetting = ZorlupPreset;

std::vector<BenchSetting> benchSettings();

inline constexpr double benchSampleRates[] = { 44100.0, 48000.0, 96000.0 };
inline constexpr int benchBlockSizes[] = { 32, 128, 512, 2048 };
