/*
 * Opens the audio to be rendered and writes results so that a target file only appears once it is
 * complete. Input comes either from a checked WAV or AIFF file, whose reader ends up owned by the
 * returned source, or from the synthesised demo phrase. Output goes through PendingFile, which
 * writes a hidden temporary beside the target and renames it on commit(). WavOutput layers a
 * 32-bit WAV writer on that stream and must be used as open(), then any number of write() calls,
 * then commit(). Failures come back as readable messages, with an empty string meaning success.
 */
#include "AudioFiles.h"

#include "DemoPhrase.h"

namespace render
{
namespace
{
// Single quotes make paths with spaces or an empty name visible in messages.
juce::String quoted(const juce::File& file) { return "'" + file.getFullPathName() + "'"; }

juce::String cannotRead(const juce::File& file, const juce::String& reason)
{
    return "cannot read input " + quoted(file) + ": " + reason;
}

// The folder test comes first because existsAsFile() is also false for a folder, which would
// otherwise be reported as "no such file". Returns an empty string when the file can be opened.
juce::String checkReadable(const juce::File& file)
{
    if (file.isDirectory())
        return cannotRead(file, "it is a folder");
    if (! file.existsAsFile())
        return cannotRead(file, "no such file");
    if (! file.hasReadAccess())
        return cannotRead(file, "permission denied");
    return {};
}

// The rate test is written as a negated range so that a NaN rate fails as well, since every
// comparison with NaN is false.
juce::String checkRenderable(const juce::File& file, const juce::AudioFormatReader& reader)
{
    if (reader.numChannels != 1 && reader.numChannels != 2)
        return "input " + quoted(file) + " has " + juce::String(reader.numChannels)
               + " channels; only mono and stereo are supported";
    if (! (reader.sampleRate >= minSampleRate && reader.sampleRate <= maxSampleRate))
        return "input " + quoted(file) + " has a sample rate of " + juce::String(reader.sampleRate)
               + " Hz; supported are " + juce::String(minSampleRate) + " to " + juce::String(maxSampleRate) + " Hz";
    return {};
}
} // namespace

juce::String cannotWrite(const juce::File& file, const juce::String& reason)
{
    return "cannot write " + quoted(file) + ": " + reason;
}

// Each failure returns an empty signal with its message. On success the signal's source owns the
// reader, and the true argument makes the source delete it.
OpenedInput openInputFile(const juce::File& file)
{
    if (auto error = checkReadable(file); error.isNotEmpty())
        return { {}, error };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    // No registered basic format recognised the contents.
    if (reader == nullptr)
        return { {}, cannotRead(file, "not a WAV or AIFF file, or damaged") };
    if (auto error = checkRenderable(file, *reader); error.isNotEmpty())
        return { {}, error };

    InputSignal signal;
    signal.numChannels = static_cast<int>(reader->numChannels);
    signal.sampleRate = reader->sampleRate;
    signal.numSamples = reader->lengthInSamples;
    signal.source = std::make_unique<juce::AudioFormatReaderSource>(reader.release(), true);
    return { std::move(signal), {} };
}

// The phrase is local, so the memory source is asked to copy it (its true argument) rather than
// refer to it.
InputSignal demoInput()
{
    auto phrase = makeDemoPhrase();
    InputSignal signal;
    signal.numChannels = phrase.getNumChannels();
    signal.sampleRate = demoSampleRate;
    signal.numSamples = phrase.getNumSamples();
    signal.source = std::make_unique<juce::MemoryAudioSource>(phrase, true);
    return signal;
}

// The temporary is a hidden file created next to the target, so the final rename stays within one
// folder.
PendingFile::PendingFile(const juce::File& target)
    : targetFile(target), temporary(target, juce::TemporaryFile::useHiddenFile)
{
}

juce::String PendingFile::open()
{
    // Renaming over a folder would replace it (or fail only at the very end).
    if (targetFile.isDirectory())
        return cannotWrite(targetFile, "it is a folder");

    // The stream writes to the temporary, never to the target itself.
    output = std::make_unique<juce::FileOutputStream>(temporary.getFile());
    if (output->failedToOpen())
    {
        const auto reason = output->getStatus().getErrorMessage();
        // The failed stream is dropped so that releaseStream() hands out nothing half-open.
        output.reset();
        return cannotWrite(targetFile, reason);
    }
    return {};
}

juce::String PendingFile::commit()
{
    // The stream must have been released and destroyed first, so that the file is closed before it
    // is moved.
    jassert(output == nullptr);
    if (! temporary.overwriteTargetFileWithTemporary())
        return cannotWrite(targetFile, "could not move the finished file into place");
    return {};
}

WavOutput::WavOutput(const juce::File& target) : file(target) {}

juce::String WavOutput::open(int numChannels, double sampleRate)
{
    if (auto error = file.open(); error.isNotEmpty())
        return error;

    auto ownedStream = file.releaseStream();
    juce::WavAudioFormat wav;
    // Bit depth 32, no metadata and quality 0. Until the writer exists, ownedStream still owns the
    // stream, so on failure the stream is deleted when this function returns.
    writer.reset(wav.createWriterFor(ownedStream.get(), sampleRate, static_cast<unsigned int>(numChannels), 32, {}, 0));
    if (writer == nullptr)
        return cannotWrite(file.target(), "WAV cannot hold this audio");
    // The writer owns the stream from here on and closes it.
    stream = ownedStream.release();
    return {};
}

bool WavOutput::write(const juce::AudioBuffer<float>& block)
{
    // Needs a successful open(). A write can succeed in the writer's view while the stream has
    // already failed, for example on a full disk, so both are checked.
    return writer->writeFromAudioSampleBuffer(block, 0, block.getNumSamples()) && stream->getStatus().wasOk();
}

juce::String WavOutput::commit()
{
    // The header is written by the writer's flush; a full disk shows up in the
    // stream's status once its buffer has gone out too.
    const bool headerWritten = writer->flush();
    // The writer's flush fills the stream's buffer, and flushing the stream afterwards pushes that
    // buffer to disk so that its status reflects the real outcome.
    stream->flush();
    const bool written = headerWritten && stream->getStatus().wasOk();
    // Destroying the writer closes and deletes the stream, so the raw pointer is cleared to avoid
    // leaving it dangling. This has to happen before file.commit(), which expects a closed file.
    writer.reset();
    stream = nullptr;
    if (! written)
        return cannotWrite(file.target(), "the disk refused the data");
    // The move into place is attempted only after every byte was accepted.
    return file.commit();
}
} // namespace render
