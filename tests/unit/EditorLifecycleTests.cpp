#include "EditorTestSupport.h"
#include "ProcessorHarness.h"
#include "parameters/ParameterIDs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The host's audio thread: blocks and automation of "melt" until told to stop.
class RunningAudio
{
public:
    explicit RunningAudio(ZorlupFXAudioProcessor& processorToRun)
        : processor(processorToRun), thread([this] { run(); })
    {
    }

    ~RunningAudio()
    {
        running = false;
        thread.join();
    }

    int blocksProcessed() const { return blocks.load(); }

private:
    void run()
    {
        const auto source = harness::noise(2, 256);
        juce::AudioBuffer<float> buffer(2, 256);
        while (running)
        {
            buffer.makeCopyOf(source, true);
            harness::process(processor, buffer);
            const int count = ++blocks;
            harness::setPlain(processor, ParameterIDs::melt, static_cast<float>(count % 1000) / 10.0f);
        }
    }

    ZorlupFXAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

// Opened and closed the way the plug-in wrapper does it.
void openAndClose(ZorlupFXAudioProcessor& processor, int millisecondsOpen)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);

    auto& concrete = dynamic_cast<ZorlupFXAudioProcessorEditor&>(*editor);
    EXPECT_TRUE(concrete.isTimerRunning());
    EXPECT_TRUE(editortest::childrenOf(concrete).orb.isTimerRunning());

    editortest::pumpMessages(millisecondsOpen);

    processor.editorBeingDeleted(editor.get());
}

TEST(EditorLifecycle, OpensAndClosesRepeatedlyWhileAudioAndAutomationRun)
{
    auto processor = harness::makePrepared(48000.0, 256);
    {
        RunningAudio audio(*processor);

        for (int i = 0; i < 100; ++i)
        {
            // Every tenth window stays open long enough for both timers to tick
            // and for queued knob updates to arrive.
            openAndClose(*processor, i % 10 == 0 ? 50 : 0);
            EXPECT_EQ(processor->getActiveEditor(), nullptr);

            // A tick or knob update still queued for the closed window must find nothing.
            editortest::pumpMessages(2);
            harness::setPlain(*processor, ParameterIDs::mix, static_cast<float>(i));
        }

        EXPECT_GT(audio.blocksProcessed(), 0);
    }

    EXPECT_TRUE(std::isfinite(processor->outputRms.load()));
}

TEST(EditorLifecycle, EveryOpeningStartsFromTheCurrentParameters)
{
    ZorlupFXAudioProcessor processor;
    for (int i = 0; i < 3; ++i)
    {
        const auto value = 10.0f * static_cast<float>(i + 1);
        harness::setPlain(processor, ParameterIDs::grime, value);
        ZorlupFXAudioProcessorEditor editor(processor);
        EXPECT_NEAR(editortest::childrenOf(editor).grime.getValue(), value, 1.0e-4);
    }
}
} // namespace
