#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// Shorter inputs finish before a bar would be worth reading.
inline constexpr double progressThresholdSeconds = 5.0;

// A one-line bar on standard error, redrawn only when the percentage changes.
// Disabled, it prints nothing, so pipes and logs stay clean.
class ProgressBar
{
public:
    ProgressBar(juce::int64 totalSamples, bool enabled);
    ~ProgressBar();

    void update(juce::int64 samplesDone);
    // Ends the line; a render that failed leaves the bar where it stopped.
    void finish();

    // Worth showing: standard error is a terminal and the input is long.
    static bool wanted(double inputSeconds);

    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

private:
    void draw(int percent);

    juce::int64 total;
    bool enabled;
    int shownPercent = -1;
};
} // namespace render
