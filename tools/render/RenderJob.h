#pragma once

#include <juce_core/juce_core.h>

namespace render
{
enum ExitCode
{
    exitSuccess = 0,
    exitFailure = 1,
    exitUsage = 2,
    // The shell's convention for a run stopped by Ctrl-C.
    exitInterrupted = 130
};

// The whole command line, from arguments to exit status: messages go to
// standard output and errors, one line each, to standard error. JUCE must be
// initialised by the caller.
int runCommandLine(const juce::StringArray& arguments);

// Makes SIGINT and SIGTERM stop a render cleanly, deleting its unfinished
// files, instead of leaving them behind or being ignored.
void stopRenderingOnInterrupt();
} // namespace render
