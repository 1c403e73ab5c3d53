/*
 * Draws a text progress bar on standard error as blocks complete. The line is ended by finish() or
 * by the destructor, whichever runs first.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace render
{
namespace
{
constexpr int barWidth = 40;
}

ProgressBar::ProgressBar(juce::int64 totalSamples, bool shouldShow)
    : total(totalSamples), enabled(shouldShow && totalSamples > 0)
{
}

ProgressBar::~ProgressBar() { finish(); }

bool ProgressBar::wanted(double inputSeconds)
{
    return inputSeconds > progressThresholdSeconds && isatty(STDERR_FILENO) == 1;
}

void ProgressBar::update(juce::int64 samplesDone)
{
    if (! enabled)
        return;
    // Division by total is possible because enabled requires total > 0. Example: 30000 of 48000
    // samples gives 62 percent. The clamp keeps values over 100 from showing.
    const auto percent = static_cast<int>(juce::jlimit<juce::int64>(0, 100, samplesDone * 100 / total));
    if (percent != shownPercent)
        draw(percent);
}

void ProgressBar::finish()
{
    // A newline is written only if a bar was ever drawn. Clearing enabled makes a later call, such
    // as the destructor's, do nothing.
    if (enabled && shownPercent >= 0)
        std::fputc('\n', stderr);
    enabled = false;
}

void ProgressBar::draw(int percent)
{
    shownPercent = percent;
    // At 62 percent this gives 62 * 40 / 100 = 24 hash marks and 16 dashes.
    const int filled = percent * barWidth / 100;
    const auto bar = juce::String::repeatedString("#", filled) + juce::String::repeatedString("-", barWidth - filled);
    // The carriage return moves back to the start of the line, so each draw overwrites the last.
    std::fprintf(stderr, "\rRendering [%s] %3d%%", bar.toRawUTF8(), percent);
    std::fflush(stderr);
}
} // namespace render
