// The editor at work with sound, for measuring what an open window costs.
//
// The standalone application has no signal without an audio device, so its orb
// only ever shows silence. This program stands in for a host with a device: it
// opens the plug-in's real editor in a desktop window, exactly as the
// standalone application does, and drives the real processor from a timer
// thread in real time, one 20 ms block after another, with a loud signal whose
// level moves the way music does. The orb then animates as it does for a user
// playing loud material, and the chain itself costs next to nothing beside the
// drawing. With --silent the blocks carry silence, which gives the same
// picture as the standalone application without a device.
//
//   zorlup-gui-load [--silent] [--seconds N]
//
// It runs for N seconds (default 20) and quits; the caller measures its CPU time.

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockMilliseconds = 20;
constexpr int blockSize = static_cast<int>(sampleRate) * blockMilliseconds / 1000;

// A 220 Hz tone whose amplitude swells between about 0.2 and 1.0 twice a
// second, so the published level never rests and the orb redraws every tick.
float loudSample(juce::int64 frame)
{
    const double t = static_cast<double>(frame) / sampleRate;
    const double swell = 0.6 + 0.4 * std::sin(juce::MathConstants<double>::twoPi * 2.0 * t);
    return static_cast<float>(swell * std::sin(juce::MathConstants<double>::twoPi * 220.0 * t));
}

// Plays the part of the audio device: one block every 20 ms on its own thread.
// That still publishes a new level before every tick of the editor's 30 Hz
// timer, and wakes the process no more often than it must.
class BlockClock : private juce::HighResolutionTimer
{
public:
    BlockClock(juce::AudioProcessor& processorToDrive, bool silentSignal)
        : processor(processorToDrive), silent(silentSignal), block(2, blockSize)
    {
        processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);
        startTimer(blockMilliseconds);
    }

    ~BlockClock() override { stopTimer(); }

private:
    void hiResTimerCallback() override
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float sample = silent ? 0.0f : loudSample(framesPlayed + i);
            block.setSample(0, i, sample);
            block.setSample(1, i, sample);
        }
        framesPlayed += blockSize;
        processor.processBlock(block, midi);
    }

    juce::AudioProcessor& processor;
    const bool silent;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    juce::int64 framesPlayed = 0;
};

class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow(juce::AudioProcessor& processor)
        : juce::DocumentWindow("Zorlup FX", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar(true);
        setContentOwned(processor.createEditorIfNeeded(), true);
        setVisible(true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::quit(); }
};

struct Options
{
    bool silent = false;
    int seconds = 20;
};

bool parse(const juce::StringArray& arguments, Options& options)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--silent")
            options.silent = true;
        else if (arguments[i] == "--seconds" && i + 1 < arguments.size())
            options.seconds = arguments[++i].getIntValue();
        else
            return false;
    }
    return options.seconds > 0;
}

// An application of its own, like the standalone one, so that JUCE sets up the
// display connection the same way.
class GuiLoadApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "zorlup-gui-load"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }

    void initialise(const juce::String&) override
    {
        Options options;
        if (! parse(getCommandLineParameterArray(), options))
        {
            std::fprintf(stderr, "usage: zorlup-gui-load [--silent] [--seconds N]   (N a whole number above 0)\n");
            setApplicationReturnValue(2);
            quit();
            return;
        }

        processor = std::make_unique<ZorlupFXAudioProcessor>();
        window = std::make_unique<EditorWindow>(*processor);
        clock = std::make_unique<BlockClock>(*processor, options.silent);
        juce::Timer::callAfterDelay(options.seconds * 1000, [] { quit(); });
    }

    void shutdown() override
    {
        clock.reset();
        window.reset();
        processor.reset();
    }

private:
    std::unique_ptr<ZorlupFXAudioProcessor> processor;
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<BlockClock> clock;
};
} // namespace

// JUCE's START_JUCE_APPLICATION is barred in code built with the plug-in's
// settings, so the entry point it would write is written out here.
int main(int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new GuiLoadApplication(); };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
