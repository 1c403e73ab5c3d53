#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE needs its message manager and singletons alive for processors, editors
// and hosted plug-ins, so every test binary runs inside one GUI initialiser.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
