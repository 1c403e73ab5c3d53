// The built zorlup-render binary, run as a user would run it, on small files.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <optional>

namespace
{
// Result of one renderer run; exitCode stays -1 when the process could not start or did not finish
// within the wait.
struct Run
{
    int exitCode = -1;
    juce::String output;
};

// Runs the renderer with stdout and stderr merged, as a terminal shows them.
Run runRenderer(const juce::StringArray& arguments)
{
    juce::StringArray command { ZORLUP_RENDER_BINARY };
    command.addArray(arguments);

    juce::ChildProcess process;
    // A failed start returns an empty Run, so the callers' exit-code checks fail with no output to
    // print.
    if (! process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    Run run;
    // Output is read to the end before waiting, so the wait only bounds the exit, and a run past
    // 120 seconds keeps exitCode -1.
    run.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish(120000))
        run.exitCode = static_cast<int>(process.getExitCode());
    return run;
}

struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// Gives nullopt when the file is not a readable WAV; otherwise it gives every channel and sample
// the header declares, as floats.
std::optional<Audio> readWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes the released stream; the true argument makes it delete the stream itself
    // when opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
        return std::nullopt;
    Audio audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true);
    return audio;
}

// Writes a 24-bit WAV; the ASSERTs end only this helper on failure, so the calling SetUp or test
// carries on and fails later.
void writeWav(const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    ASSERT_NE(stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned int>(samples.getNumChannels()), 24, {}, 0));
    ASSERT_NE(writer, nullptr);
    // The writer owns the stream only once it exists, so the unique_ptr lets go of it only after
    // the null check and deletes it otherwise.
    stream.release();
    // The header is completed when writer is destroyed as the function returns.
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(samples, 0, samples.getNumSamples()));
}

juce::AudioBuffer<float> noise(int numChannels, int numSamples)
{
    // A fixed seed gives the same samples on every call, so stereo.wav is identical across tests;
    // values lie between -0.5 and 0.5.
    juce::Random random(1234);
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

// Equal only with the same shape and every float identical bit for bit, so any rounding difference
// counts as a change.
bool sameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp(a.getReadPointer(channel), b.getReadPointer(channel),
                        static_cast<size_t>(a.getNumSamples()) * sizeof(float))
            != 0)
            return false;
    return true;
}

class RenderCommand : public testing::Test
{
protected:
    void SetUp() override
    {
        // A name of its own: tests run in parallel processes, and two that
        // picked the same free name would delete each other's files.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("zorlup-render-test-" + juce::Uuid().toString());
        // A failure here stops SetUp, and gtest then skips the test body.
        ASSERT_TRUE(folder.createDirectory());
        // Mono is 11025 samples at 44.1 kHz, a quarter second; stereo is 24000 at 48 kHz, half a
        // second. The tests below rely on these lengths.
        writeWav(file("mono.wav"), noise(1, 11025), 44100.0);
        writeWav(file("stereo.wav"), noise(2, 24000), 48000.0);
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file(const char* name) const { return folder.getChildFile(name); }
    juce::String path(const char* name) const { return file(name).getFullPathName(); }

    // Renders stereo.wav to the named output with extra arguments in front.
    Audio renderStereo(const char* outputName, juce::StringArray arguments = {})
    {
        // Options come first, then input and output, the order these tests use throughout.
        arguments.addArray(juce::StringArray { path("stereo.wav"), path(outputName) });
        const auto run = runRenderer(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // An unreadable output becomes an empty Audio, so the later comparisons fail instead of
        // dereferencing an empty optional.
        return readWav(file(outputName)).value_or(Audio {});
    }

    // Names of everything in the folder, hidden temporary files included.
    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        // Non-recursive, so only the folder's direct children are listed.
        for (const auto& child : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            names.add(child.getFileName());
        // Sorted case-sensitively, so two listings compare equal whatever order the file system
        // returns them in.
        names.sort(false);
        return names;
    }

    juce::File folder;
};
} // namespace

TEST_F(RenderCommand, MonoAndStereoKeepTheirWidthAndRateAndGainTheTail)
{
    struct Case
    {
        const char* input;
        int channels;
        double sampleRate;
        int inputLength;
    };
    // Expected lengths: mono 11025 + 2 × 44100 = 99225 samples, stereo 24000 + 2 × 48000 = 120000;
    // each case overwrites out.wav.
    const Case cases[] = { { "mono.wav", 1, 44100.0, 11025 }, { "stereo.wav", 2, 48000.0, 24000 } };

    for (const auto& c : cases)
    {
        const auto run = runRenderer({ path(c.input), path("out.wav") });
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(run.output.contains("Wrote " + path("out.wav"))) << run.output;

        const auto output = readWav(file("out.wav"));
        ASSERT_TRUE(output.has_value()) << c.input;
        EXPECT_EQ(output->samples.getNumChannels(), c.channels) << c.input;
        // The rate is compared exactly: the output must keep the input's rate.
        EXPECT_EQ(output->sampleRate, c.sampleRate) << c.input;
        // The plug-in's two-second tail follows the input.
        EXPECT_EQ(output->samples.getNumSamples(), c.inputLength + static_cast<int>(2.0 * c.sampleRate)) << c.input;
    }
}

// With the mix fully dry and the gains at unity the plug-in passes its input
// through to the last bit: a check on block handling, including the short
// last block, and on the file round trip.
TEST_F(RenderCommand, ADryMixGivesTheInputBackFollowedBySilence)
{
    const auto input = readWav(file("stereo.wav"));
    // --tail 0.5 at 48 kHz adds 24000 samples, hence 24000 + 24000 below; blocks of 100 cut the
    // input into 240.
    const auto output = renderStereo("out.wav", { "--set", "mix=0", "--block", "100", "--tail", "0.5" });
    ASSERT_TRUE(input.has_value());
    ASSERT_EQ(output.samples.getNumSamples(), 24000 + 24000);

    juce::AudioBuffer<float> head(2, 24000);
    for (int channel = 0; channel < 2; ++channel)
        head.copyFrom(channel, 0, output.samples, channel, 0, 24000);
    // The comparison is against stereo.wav as read back, not against the generated noise, since
    // the file holds it quantised to 24 bits.
    EXPECT_TRUE(sameSamples(head, input->samples));
    // The tail must be exact zeros, not merely quiet.
    EXPECT_EQ(output.samples.getMagnitude(24000, 24000), 0.0f);
}

// Every stage carries its state from block to block and reads its settings
// per block without smoothing, so how the renderer cuts the audio into blocks
// must not change a single sample.
TEST_F(RenderCommand, TheBlockSizeDoesNotChangeTheSound)
{
    // The default block size, 512, gives the reference that every other size must match.
    const auto reference = renderStereo("512.wav", { "--preset", "Demon Core" });
    for (const char* blockSize : { "1", "100", "4096" })
    {
        // other.wav is overwritten on each pass; 1 makes every sample its own block, and 4096 is
        // larger than the default.
        const auto output = renderStereo("other.wav", { "--preset", "Demon Core", "--block", blockSize });
        EXPECT_TRUE(sameSamples(output.samples, reference.samples)) << "block size " << blockSize;
    }
}

TEST_F(RenderCommand, PresetsAndSettingsChangeTheSound)
{
    const auto plain = renderStereo("plain.wav");
    const auto preset = renderStereo("preset.wav", { "--preset", "Cosmic Void" });
    const auto set = renderStereo("set.wav", { "--set", "grime=80" });

    // Each pair must differ in at least one bit, so the preset and the single setting each reach
    // the sound.
    EXPECT_FALSE(sameSamples(plain.samples, preset.samples));
    EXPECT_FALSE(sameSamples(plain.samples, set.samples));
    EXPECT_FALSE(sameSamples(preset.samples, set.samples));
    // The reverb preset fills the tail; the dry render leaves it silent.
    EXPECT_EQ(plain.samples.getMagnitude(30000, 10000), 0.0f);
    // Samples 30000 to 40000 lie past the 24000-sample input, in the tail alone.
    EXPECT_GT(preset.samples.getMagnitude(30000, 10000), 0.001f);
}

TEST_F(RenderCommand, PresetsAreFoundByIndexOrByNameInAnyCase)
{
    const auto byName = renderStereo("name.wav", { "--preset", "Broken Radio" });
    // Index 2 is "Broken Radio" in the list the renderer prints, counting from 0.
    const auto byIndex = renderStereo("index.wav", { "--preset", "2" });
    const auto byLowerCase = renderStereo("lower.wav", { "--preset", "broken radio" });

    EXPECT_TRUE(sameSamples(byName.samples, byIndex.samples));
    EXPECT_TRUE(sameSamples(byName.samples, byLowerCase.samples));
}

// The plug-in reports a program's values back a block late; a setting given
// after the preset must still hold from the first sample to the last.
TEST_F(RenderCommand, SettingsOverrideThePresetForTheWholeRender)
{
    // --set after --preset replaces grime only; the other values come from the preset.
    const auto presetThenSetting = renderStereo("a.wav", { "--preset", "Demon Core", "--set", "grime=0" });
    // "Demon Core": melt 50, grime 95, abyss 60, mix 90, gains 50.
    const auto settingsOnly = renderStereo("b.wav", { "--set", "melt=50", "--set", "grime=0", "--set", "abyss=60",
                                                      "--set", "mix=90" });
    const auto presetAlone = renderStereo("c.wav", { "--preset", "Demon Core" });

    // Bit-for-bit equal to the render with the preset's values set directly, so the preset's grime
    // of 95 reaches no block at all.
    EXPECT_TRUE(sameSamples(presetThenSetting.samples, settingsOnly.samples));
    // The override must also make a difference, so that the equality above is not vacuous.
    EXPECT_FALSE(sameSamples(presetThenSetting.samples, presetAlone.samples));
}

TEST_F(RenderCommand, WithoutAnInputRendersTheDemoPhrase)
{
    // A single file is the output, so the demo phrase is rendered, here with a one-second tail.
    const auto run = runRenderer({ "--tail", "1", path("demo.wav") });
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto demo = readWav(file("demo.wav"));
    ASSERT_TRUE(demo.has_value());
    EXPECT_EQ(demo->samples.getNumChannels(), 2);
    EXPECT_EQ(demo->sampleRate, 48000.0);
    // Two bars at 120 BPM, then the one-second tail.
    EXPECT_EQ(demo->samples.getNumSamples(), 4 * 48000 + 48000);
    // RMS is taken per channel over the phrase, so each of the two channels must carry sound, not
    // just one.
    EXPECT_GT(demo->samples.getRMSLevel(0, 0, 4 * 48000), 0.01f);
    EXPECT_GT(demo->samples.getRMSLevel(1, 0, 4 * 48000), 0.01f);
}

TEST_F(RenderCommand, WritesASpectrogramOfInputBesideOutput)
{
    // --spectrogram takes its PNG path as a value, placed before the input and output.
    const auto run = runRenderer({ "--preset", "Ghost Freq", "--spectrogram", path("picture.png"),
                                   path("stereo.wav"), path("out.wav") });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("Wrote " + path("picture.png"))) << run.output;

    const auto picture = juce::ImageFileFormat::loadFrom(file("picture.png"));
    ASSERT_TRUE(picture.isValid());
    // Only the shape of the picture is checked, not its content.
    EXPECT_GT(picture.getWidth(), 2 * picture.getHeight());
}

TEST_F(RenderCommand, ListsThePresetsOfThePlugIn)
{
    const auto run = runRenderer({ "--list-presets" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The order here fixes the indices that --preset accepts, from 0 for "Clean".
    EXPECT_EQ(juce::StringArray::fromLines(run.output.trim()),
              juce::StringArray({ "Clean", "Dark Tape", "Broken Radio", "Cosmic Void", "VHS Memories", "Demon Core",
                                  "Ghost Freq", "Midnight Haze" }));
}

TEST_F(RenderCommand, StaysQuietWhenNotOnATerminal)
{
    // Long enough for a progress bar on a terminal.
    writeWav(file("long.wav"), noise(1, 8000 * 7), 8000.0);
    // 7 s at 8 kHz is 56000 samples; with the output piped to this process, the only line must be
    // the one naming the output.
    const auto run = runRenderer({ path("long.wav"), path("out.wav") });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.trim(), "Wrote " + path("out.wav"));
}

TEST_F(RenderCommand, FailuresSayWhyAndLeaveNoFileBehind)
{
    // Six channels of silence: a valid WAV that the renderer must reject for its width alone.
    juce::AudioBuffer<float> surround(6, 1000);
    surround.clear();
    writeWav(file("surround.wav"), surround, 48000.0);
    // A text file with a .wav name, so that it fails as not a WAV rather than as missing.
    ASSERT_TRUE(file("not-audio.wav").replaceWithText("this is no WAV file"));
    ASSERT_TRUE(file("folder").createDirectory());
    // Plug-ins at three stages: missing, an empty folder, and the expected folder layout holding a
    // library file that is only text.
    ASSERT_TRUE(file("Empty.vst3").createDirectory());
    ASSERT_TRUE(file("Broken.vst3/Contents/x86_64-linux").createDirectory());
    ASSERT_TRUE(file("Broken.vst3/Contents/x86_64-linux/Broken.so").replaceWithText("no ELF here"));

    // withHint expects a second output line after the message; oneLine expects the message alone.
    enum Lines
    {
        oneLine,
        withHint
    };
    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String message;
        Lines lines;
    };
    const auto out = path("out.wav");
    const auto stereo = path("stereo.wav");
    // Exit code 2 marks bad arguments and unknown presets; 1 marks files and plug-ins that cannot
    // be read, written or loaded.
    const Case cases[] = {
        { { "--set", "warp=3", stereo, out }, 2,
          "unknown parameter 'warp'; valid parameters: melt, grime, abyss, mix, inputGain, outputGain", withHint },
        { { "--set", "mix=101", stereo, out }, 2, "--set mix needs a value from 0 to 100, not '101'", withHint },
        { { "--preset", "Nope", stereo, out }, 2,
          "unknown preset 'Nope'; valid presets: 0 \"Clean\", 1 \"Dark Tape\", 2 \"Broken Radio\", 3 \"Cosmic Void\", "
          "4 \"VHS Memories\", 5 \"Demon Core\", 6 \"Ghost Freq\", 7 \"Midnight Haze\"",
          oneLine },
        { { "--preset", "8", stereo, out }, 2, "unknown preset '8'", oneLine },
        { { path("missing.wav"), out }, 1, "cannot read input '" + path("missing.wav") + "': no such file", oneLine },
        { { path("folder"), out }, 1, "cannot read input '" + path("folder") + "': it is a folder", oneLine },
        { { path("not-audio.wav"), out }, 1, "cannot read input '" + path("not-audio.wav") + "': not a WAV", oneLine },
        { { path("surround.wav"), out }, 1,
          "input '" + path("surround.wav") + "' has 6 channels; only mono and stereo are supported", oneLine },
        { { stereo, path("no-such-folder/out.wav") }, 1, "cannot write '" + path("no-such-folder/out.wav") + "'",
          oneLine },
        { { stereo, path("folder") }, 1, "cannot write '" + path("folder") + "': it is a folder", oneLine },
        { { "--spectrogram", path("no-such-folder/s.png"), stereo, out }, 1,
          "cannot write '" + path("no-such-folder/s.png") + "'", oneLine },
        { { "--plugin", path("Missing.vst3"), stereo, out }, 1,
          "cannot load plug-in '" + path("Missing.vst3") + "': no such file or folder", oneLine },
        { { "--plugin", path("Empty.vst3"), stereo, out }, 1,
          "cannot load plug-in '" + path("Empty.vst3") + "': not a loadable VST3 bundle", oneLine },
        { { "--plugin", path("Broken.vst3"), stereo, out }, 1, "cannot load plug-in '" + path("Broken.vst3") + "'",
          oneLine },
    };

    // The snapshot is taken before any run, so each case is checked for leftovers, output files
    // and temporaries alike.
    const auto filesBefore = filesInFolder();
    for (const auto& c : cases)
    {
        const auto what = c.arguments.joinIntoString(" ");
        const auto run = runRenderer(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << what << "\n" << run.output;
        EXPECT_TRUE(run.output.contains("zorlup-render: " + c.message)) << what << "\n" << run.output;
        // Output is trimmed first, so a trailing newline adds no line to the count.
        const int expectedLines = c.lines == oneLine ? 1 : 2;
        EXPECT_EQ(juce::StringArray::fromLines(run.output.trim()).size(), expectedLines) << what << "\n" << run.output;
        // Neither the output nor a temporary file of it remains.
        EXPECT_EQ(filesInFolder(), filesBefore) << what;
    }
}

TEST_F(RenderCommand, AFailedRenderLeavesAnExistingOutputUntouched)
{
    // out.wav holds known text beforehand; after the exit-2 failure it must still hold exactly
    // that text.
    ASSERT_TRUE(file("out.wav").replaceWithText("an earlier render"));
    const auto run = runRenderer({ "--preset", "Nope", path("stereo.wav"), path("out.wav") });

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(file("out.wav").loadFileAsString(), "an earlier render");
}
