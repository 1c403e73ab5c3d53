#include "RenderJob.h"

#include <juce_events/juce_events.h>

int main(int argc, char* argv[])
{
    // Hosting a VST3 needs JUCE's message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;
    render::stopRenderingOnInterrupt();

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));
    return render::runCommandLine(arguments);
}
