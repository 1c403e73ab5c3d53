#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace render
{
// One --set ID=VALUE: a parameter ID and a plain value on its 0..100 scale.
struct ParameterSetting
{
    juce::String id;
    float plainValue = 0.0f;
};

struct RenderOptions
{
    // As typed: a preset name or index, checked against the loaded plug-in.
    std::optional<juce::String> preset;
    std::vector<ParameterSetting> settings;
    int blockSize = 512;
    // Unset: the tail the plug-in reports.
    std::optional<double> tailSeconds;
    // Unset: the bundle beside this program or of this build, then the usual
    // install folders.
    std::optional<juce::File> plugin;
    // Unset: the built-in demo phrase.
    std::optional<juce::File> input;
    juce::File output;
    std::optional<juce::File> spectrogram;
    bool showHelp = false;
    bool listPresets = false;
};

struct ParseResult
{
    RenderOptions options;
    // Empty when the arguments were usable.
    juce::String error;
};

inline constexpr int minBlockSize = 1;
inline constexpr int maxBlockSize = 16384;
// A longer tail is almost certainly a typo, and would only render silence.
inline constexpr double maxTailSeconds = 60.0;

// Relative paths are resolved against the current working directory.
ParseResult parseArguments(const juce::StringArray& arguments);

juce::String usageText();
} // namespace render
