#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{
// Where the audio to render comes from. The source reads silence past its
// end, which is what the plug-in's tail is rendered from.
struct InputSignal
{
    std::unique_ptr<juce::PositionableAudioSource> source;
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 numSamples = 0;
};

struct OpenedInput
{
    InputSignal signal;
    // Empty when the file can be rendered.
    juce::String error;
};

// Sample rates outside this range are not audio a plug-in is prepared for.
inline constexpr double minSampleRate = 8000.0;
inline constexpr double maxSampleRate = 384000.0;

// A WAV (or AIFF) file with one or two channels; anything else is an error
// that says why.
OpenedInput openInputFile(const juce::File& file);

InputSignal demoInput();

// A file written under a hidden temporary name next to its target and moved
// into place only by commit(), so a failed or interrupted run never leaves a
// partial file under the name the user asked for.
class PendingFile
{
public:
    explicit PendingFile(const juce::File& target);

    // Opens the temporary file; returns an error message, empty on success.
    juce::String open();
    // Hands the open stream to an owner that closes it when done.
    std::unique_ptr<juce::FileOutputStream> releaseStream() { return std::move(output); }

    // The stream must be closed by now. Returns an error message, empty on success.
    juce::String commit();

    const juce::File& target() const { return targetFile; }

private:
    juce::File targetFile;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> output;
};

// The rendered audio as 32-bit float WAV, which keeps peaks above full scale
// that the reverb and the gains can produce instead of clipping them.
class WavOutput
{
public:
    explicit WavOutput(const juce::File& target);

    juce::String open(int numChannels, double sampleRate);
    bool write(const juce::AudioBuffer<float>& block);
    juce::String commit();

private:
    PendingFile file;
    juce::FileOutputStream* stream = nullptr;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

juce::String cannotWrite(const juce::File& file, const juce::String& reason);
} // namespace render
