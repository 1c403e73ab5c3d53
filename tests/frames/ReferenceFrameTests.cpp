// The editor's pictures stay as they are: the built zorlup-snapshot binary
// renders a table of states, and each frame must match its reference frame in
// reference/ to within a small tolerance. The tolerance leaves room for the
// rounding of a different but equivalent drawing order (a layer drawn once into
// an image and then copied, say), never for a visible change.
//
// After a deliberate change to the pictures, write new reference frames with
//   ZORLUP_WRITE_REFERENCE_FRAMES=1 ctest -L frames
// (the frames are then written into the source tree, and the tests skip), look
// at every one of them and commit them.

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <optional>
#include <ostream>

namespace
{
// At most this much in any channel of any pixel.
constexpr int tolerance = 2;

// The same particle cloud in every run, so that frames can be compared at all.
constexpr int particleSeed = 7;

// Where the orb lies in the editor; most frames only keep that square, since
// only the orb changes with the level and the animation time.
const juce::Rectangle<int> orbArea(300, 52, 260, 260);

struct FrameState
{
    const char* name;
    std::optional<int> preset;
    float level;
    float time;
    bool wholeWindow;
};

// Defaults and every preset, each level of 0, 0.3, 0.8 and 2.5 twice or more,
// and animation times that put the pulse rings and particles in different
// places. Two frames keep the whole window: the knobs, the bar and the
// background lie outside the orb.
const FrameState frameStates[] = {
    { "defaults-silent", std::nullopt, 0.0f, 0.0f, true },
    { "defaults-silent-later", std::nullopt, 0.0f, 4.2f, false },
    { "clean", 0, 0.3f, 1.25f, false },
    { "dark-tape", 1, 0.8f, 1.9f, false },
    { "broken-radio", 2, 2.5f, 4.4f, false },
    { "cosmic-void", 3, 0.0f, 0.6f, false },
    { "vhs-memories", 4, 0.3f, 8.2f, false },
    { "demon-core", 5, 0.8f, 3.7f, true },
    { "ghost-freq", 6, 2.5f, 12.7f, false },
    { "midnight-haze", 7, 0.0f, 30.1f, false },
};

void PrintTo(const FrameState& state, std::ostream* stream)
{
    *stream << state.name;
}

juce::File referenceFrameFile(const FrameState& state)
{
    return juce::File(ZORLUP_REFERENCE_FRAMES_DIR).getChildFile(juce::String(state.name) + ".png");
}

// Runs the snapshot tool as a user would; an empty string means success,
// otherwise what the tool said.
juce::String snapshot(const FrameState& state, const juce::File& output)
{
    juce::StringArray command { ZORLUP_SNAPSHOT_BINARY, "--output", output.getFullPathName(),
                                "--level", juce::String(state.level), "--time", juce::String(state.time),
                                "--seed", juce::String(particleSeed) };
    if (state.preset)
        command.addArray({ "--preset", juce::String(*state.preset) });

    juce::ChildProcess process;
    if (! process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "cannot start " + command[0];
    const auto said = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish(60000))
        return "the snapshot tool did not finish within 60 s";
    if (process.getExitCode() != 0)
        return "the snapshot tool failed: " + said;
    return {};
}

juce::Image framed(const juce::Image& window, const FrameState& state)
{
    const auto area = state.wholeWindow ? window.getBounds() : orbArea;
    // The window is opaque; without an alpha channel the reference files are smaller.
    juce::Image frame(juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics(frame).drawImageAt(window.getClippedImage(area), 0, 0);
    return frame;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

struct Difference
{
    int largest = 0;
    juce::Point<int> where;
    int pixelsOverTolerance = 0;
};

Difference compare(const juce::Image& actual, const juce::Image& expected)
{
    Difference difference;
    for (int y = 0; y < actual.getHeight(); ++y)
    {
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt(x, y);
            const auto e = expected.getPixelAt(x, y);
            const int largest = juce::jmax(std::abs(a.getRed() - e.getRed()), std::abs(a.getGreen() - e.getGreen()),
                                           std::abs(a.getBlue() - e.getBlue()));
            if (largest > tolerance)
                ++difference.pixelsOverTolerance;
            if (largest > difference.largest)
                difference = { largest, { x, y }, difference.pixelsOverTolerance };
        }
    }
    return difference;
}

class ReferenceFrame : public testing::TestWithParam<FrameState>
{
};

TEST_P(ReferenceFrame, MatchesTheEditorsPicture)
{
    const auto& state = GetParam();
    const juce::TemporaryFile output(".png");
    const auto failure = snapshot(state, output.getFile());
    ASSERT_TRUE(failure.isEmpty()) << failure;

    const auto window = juce::ImageFileFormat::loadFrom(output.getFile());
    ASSERT_TRUE(window.isValid());
    const auto frame = framed(window, state);
    const auto reference = referenceFrameFile(state);

    if (std::getenv("ZORLUP_WRITE_REFERENCE_FRAMES") != nullptr)
    {
        ASSERT_TRUE(writePng(frame, reference)) << reference.getFullPathName();
        GTEST_SKIP() << "wrote " << reference.getFullPathName();
    }

    const auto expected = juce::ImageFileFormat::loadFrom(reference);
    ASSERT_TRUE(expected.isValid()) << "no reference frame " << reference.getFullPathName();
    ASSERT_EQ(frame.getBounds(), expected.getBounds());

    const auto difference = compare(frame, expected);
    EXPECT_LE(difference.largest, tolerance)
        << difference.pixelsOverTolerance << " pixels differ by more than " << tolerance
        << "; the largest difference, " << difference.largest << ", is at " << difference.where.toString()
        << " of the frame";
}

INSTANTIATE_TEST_SUITE_P(EditorStates, ReferenceFrame, testing::ValuesIn(frameStates),
                         [](const testing::TestParamInfo<FrameState>& state) {
                             return juce::String(state.param.name).replaceCharacters("-.", "__").toStdString();
                         });
} // namespace
