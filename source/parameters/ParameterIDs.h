#pragma once

// The parameter IDs, spelled once. Hosts store automation under numbers derived
// from these strings and saved projects carry them, so they never change.
namespace ParameterIDs
{
inline constexpr const char* melt = "melt";
inline constexpr const char* grime = "grime";
inline constexpr const char* abyss = "abyss";
inline constexpr const char* mix = "mix";
inline constexpr const char* inputGain = "inputGain";
inline constexpr const char* outputGain = "outputGain";

// Version hint of every parameter's juce::ParameterID.
inline constexpr int versionHint = 1;
} // namespace ParameterIDs
