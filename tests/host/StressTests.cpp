// Heavy use of the built bundles, the way strict plug-in validators drive them:
// audio runs without pause while other threads automate every parameter,
// switch programs, save and restore state and toggle bypass, and the editor
// opens and closes on the message thread; then every common sample rate and
// block size with silence, full-scale noise, DC and bursts of NaN and infinity.
// Nothing may crash, and the output must stay finite and bounded.

#include "common/MessagePump.h"
#include "common/ExpectedPlugin.h"
#include "host/PluginHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Every gain at +12 dB into the reverb's feedback network stays far below
// this; a fault that lets a stage run away goes far beyond it.
constexpr float outputBound = 1000.0f;

constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr int blockSizes[] = { 1, 2, 3, 5, 16, 31, 64, 100, 128, 441, 512, 1000, 1024, 2048, 4096, 4410, 8192 };

const juce::StringArray automatedParameters = expected::parameterNames();

enum class Signal
{
    silence,
    fullScaleNoise,
    directCurrent,
    nonFiniteBursts,
};
constexpr Signal allSignals[] = { Signal::silence, Signal::fullScaleNoise, Signal::directCurrent,
                                  Signal::nonFiniteBursts };

void fill(juce::AudioBuffer<float>& buffer, Signal signal, juce::Random& random)
{
    const float nonFinite[] = { std::nanf(""), INFINITY, -INFINITY };

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            float sample = 0.0f;
            switch (signal)
            {
                case Signal::silence: break;
                case Signal::fullScaleNoise: sample = random.nextFloat() * 2.0f - 1.0f; break;
                case Signal::directCurrent: sample = 1.0f; break;
                case Signal::nonFiniteBursts:
                    sample = (i / 7) % 3 == 0 ? nonFinite[i % 3] : random.nextFloat() * 2.0f - 1.0f;
                    break;
            }
            buffer.setSample(channel, i, sample);
        }
}

// The largest magnitude in the buffer, or infinity if any sample is not finite.
float peakOf(const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float sample = buffer.getSample(channel, i);
            if (! std::isfinite(sample))
                return INFINITY;
            peak = std::max(peak, std::abs(sample));
        }
    return peak;
}

void setAll(juce::AudioPluginInstance& instance, const std::function<float()>& plainValue)
{
    for (const auto& name : automatedParameters)
        host::setPlain(instance, name, plainValue());
}

void setAllToDefaults(juce::AudioPluginInstance& instance)
{
    for (const auto& name : automatedParameters)
    {
        auto* parameter = host::findParameter(instance, name);
        parameter->setValueNotifyingHost(parameter->getDefaultValue());
    }
}

// Parameter changes from the host reach the plug-in with the next block.
void processOneBlock(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    host::process(instance, buffer);
}

bool hasDisplay() { return std::getenv("DISPLAY") != nullptr; }

// JUCE 7.0.5 looks up the window manager's atoms only if they exist and then
// uses them unchecked; on a display without a window manager (xvfb-run) they
// never were created, and the first window raises a fatal X error. Creating
// them from a connection of our own, kept open so the server keeps them, is
// enough.
bool windowManagerAtomsExist()
{
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*)(void*, const char*, int);

    static const bool created = [] {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        auto openDisplay = x11 != nullptr ? reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay")) : nullptr;
        auto internAtom = x11 != nullptr ? reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom")) : nullptr;
        if (openDisplay == nullptr || internAtom == nullptr)
            return false;

        // The server resets when its last client leaves, as the plug-in's own
        // connection may just have; it answers again a moment later.
        void* display = nullptr;
        for (int attempt = 0; attempt < 100 && display == nullptr; ++attempt)
            if ((display = openDisplay(nullptr)) == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (display == nullptr)
            return false;

        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN" })
            if (internAtom(display, name, 0) == 0)
                return false;
        return true;
    }();
    return created;
}

// One audio thread and two control threads on one hosted instance, while the
// calling (message) thread dispatches messages -- state calls wait for it --
// and, if asked, opens and closes the editor over and over.
class ConcurrentSession
{
public:
    explicit ConcurrentSession(juce::AudioPluginInstance& pluginToDrive) : instance(pluginToDrive) {}

    void run(bool cycleEditor)
    {
        editorCycling = cycleEditor;
        std::vector<std::thread> threads;
        threads.emplace_back([this] { processUntilControlIsDone(); });
        threads.emplace_back([this] { automateAndToggleBypass(); });
        threads.emplace_back([this] { switchProgramsAndRestoreStates(); });

        for (int opening = 1; cycleEditor && opening <= editorOpenings; ++opening)
            openAndCloseEditor(opening);
        editorCycling = false;

        while (controlThreadsRunning.load() > 0)
            pumpMessages(5);

        for (auto& thread : threads)
            thread.join();
    }

    std::atomic<int> blocksProcessed { 0 };
    std::atomic<int> blocksOutOfBounds { 0 };

private:
    static constexpr int editorOpenings = 8;
    // The control threads take at least this many steps, and go on for as
    // long as the editor is being opened and closed.
    static constexpr int automationSteps = 2000;
    static constexpr auto automationPause = std::chrono::microseconds(250);
    static constexpr int programAndStateSteps = 200;
    static constexpr auto programAndStatePause = std::chrono::milliseconds(2);
    static constexpr int blockSize = 256;

    void processUntilControlIsDone()
    {
        juce::Random random(1);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;

        while (controlThreadsRunning.load() > 0 || blocksProcessed.load() < 100)
        {
            fill(buffer, Signal::fullScaleNoise, random);
            instance.processBlock(buffer, midi);
            if (! (peakOf(buffer) <= outputBound))
                ++blocksOutOfBounds;
            ++blocksProcessed;
        }
    }

    void automateAndToggleBypass()
    {
        juce::Random random(2);
        auto* bypass = host::findParameter(instance, "Bypass");

        for (int i = 0; i < automationSteps || editorCycling; ++i)
        {
            host::setPlain(instance, automatedParameters[random.nextInt(6)], random.nextFloat() * 100.0f);
            if (bypass != nullptr && i % 50 == 0)
                bypass->setValueNotifyingHost(bypass->getValue() < 0.5f ? 1.0f : 0.0f);
            std::this_thread::sleep_for(automationPause);
        }
        --controlThreadsRunning;
    }

    void switchProgramsAndRestoreStates()
    {
        juce::Random random(3);
        std::array<juce::MemoryBlock, 16> recentStates;

        for (int i = 0; i < programAndStateSteps || editorCycling; ++i)
        {
            instance.setCurrentProgram(random.nextInt(instance.getNumPrograms()));

            auto& state = recentStates[static_cast<size_t>(i) % recentStates.size()];
            instance.getStateInformation(state);

            const int stored = std::min(i + 1, static_cast<int>(recentStates.size()));
            const auto& earlier = recentStates[static_cast<size_t>(random.nextInt(stored))];
            instance.setStateInformation(earlier.getData(), static_cast<int>(earlier.getSize()));
            std::this_thread::sleep_for(programAndStatePause);
        }
        --controlThreadsRunning;
    }

    void openAndCloseEditor(int opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
        ASSERT_NE(editor, nullptr) << "opening " << opening;
        editor->addToDesktop(0);
        editor->setVisible(true);
        pumpMessages(20 + opening % 3 * 15);
        editor.reset();
        pumpMessages(5);
    }

    juce::AudioPluginInstance& instance;
    std::atomic<int> controlThreadsRunning { 2 };
    std::atomic<bool> editorCycling { false };
};

// Lets every queued parameter change and the plug-in's echoes of them reach
// both sides, so that none lands after what is set next.
void settle(juce::AudioPluginInstance& instance)
{
    for (int round = 0; round < 2; ++round)
    {
        processOneBlock(instance);
        pumpMessages(50);
    }
}

void expectRestoresExactly(juce::AudioPluginInstance& instance)
{
    settle(instance);
    const std::array<float, 6> values { 12.3f, 45.6f, 78.9f, 40.0f, 61.0f, 33.3f };
    ASSERT_EQ(automatedParameters.size(), static_cast<int>(values.size()));
    for (int i = 0; i < automatedParameters.size(); ++i)
        host::setPlain(instance, automatedParameters[i], values[static_cast<size_t>(i)]);
    settle(instance);

    juce::MemoryBlock state;
    instance.getStateInformation(state);
    setAll(instance, [] { return 0.0f; });
    settle(instance);
    instance.setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    for (int i = 0; i < automatedParameters.size(); ++i)
        EXPECT_NEAR(host::findParameter(instance, automatedParameters[i])->getValue() * 100.0f,
                    values[static_cast<size_t>(i)], 1.0e-3f)
            << automatedParameters[i];
}

void runConcurrentSession(bool cycleEditor)
{
    auto instance = host::loadVst3(48000.0, 256);
    ASSERT_NE(instance, nullptr);
    host::prepare(*instance, 48000.0, 256);

    ConcurrentSession session(*instance);
    session.run(cycleEditor);

    EXPECT_GE(session.blocksProcessed.load(), 100);
    EXPECT_EQ(session.blocksOutOfBounds.load(), 0);

    if (auto* bypass = host::findParameter(*instance, "Bypass"))
        bypass->setValueNotifyingHost(0.0f);
    expectRestoresExactly(*instance);
}

// Processes every signal at every block size, with the parameters at their
// defaults, at their maxima and at random; gives the largest output magnitude.
float sweepBlockSizes(juce::AudioPluginInstance& instance, juce::Random& random)
{
    float peak = 0.0f;
    juce::MidiBuffer midi;
    const std::function<void()> settings[] = {
        [&instance] { setAllToDefaults(instance); },
        [&instance] { setAll(instance, [] { return 100.0f; }); },
        [&instance, &random] { setAll(instance, [&random] { return random.nextFloat() * 100.0f; }); },
    };

    for (const auto& applySetting : settings)
    {
        applySetting();

        for (int blockSize : blockSizes)
        {
            juce::AudioBuffer<float> buffer(2, blockSize);
            for (auto signal : allSignals)
                for (int repeat = 0; repeat < 2; ++repeat)
                {
                    fill(buffer, signal, random);
                    instance.processBlock(buffer, midi);
                    peak = std::max(peak, peakOf(buffer));
                }
        }
    }
    return peak;
}
} // namespace

TEST(Vst3Stress, ConcurrentAutomationProgramsStateAndBypassWhileProcessing)
{
    runConcurrentSession(false);
}

TEST(Vst3Stress, EditorOpensAndClosesDuringConcurrentUse)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the editor needs a display: run under xvfb-run";
    ASSERT_TRUE(windowManagerAtomsExist());
    runConcurrentSession(true);
}

// VST3 hosts keep to the block size they prepared with, so every size is
// processed within a preparation for the largest; blocks beyond it are the
// oversized-block tests' concern.
TEST(Vst3Stress, EveryRateAndBlockSizeWithHostileSignals)
{
    auto instance = host::loadVst3();
    ASSERT_NE(instance, nullptr);
    juce::Random random(4);

    for (double rate : sampleRates)
    {
        host::prepare(*instance, rate, 8192);
        EXPECT_LE(sweepBlockSizes(*instance, random), outputBound) << rate << " Hz";
    }
}

// The LV2 client grows its buffers when a host hands it more than it prepared
// for, so blocks larger than the prepared size reach the processor through it.
TEST(Lv2Stress, BlocksLargerThanPreparedWithHostileSignals)
{
    auto instance = host::loadLv2();
    ASSERT_NE(instance, nullptr);
    juce::Random random(5);

    for (double rate : sampleRates)
    {
        host::prepare(*instance, rate, 64);
        EXPECT_LE(sweepBlockSizes(*instance, random), outputBound) << rate << " Hz";
    }
}
