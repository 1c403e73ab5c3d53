#include "RatioReporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const auto& run : runs)
    {
        const auto counter = run.counters.find("ns/frame");
        if (counter == run.counters.end())
            continue;

        // With repetitions the fastest one stands for the run; without, the
        // single measurement does.
        const bool fastestRepetition = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
        if (fastestRepetition || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
            nanosecondsPerFrame[run.run_name.str()] = counter->second.value;
    }

    ConsoleReporter::ReportRuns(runs);
}

// Names are "<kind>/<rate>/<block>[/<setting>]"; the peer is "reverb/<rate>/<block>".
void RatioReporter::printSummary() const
{
    std::printf("\n%-44s %12s %10s\n", "run", "ns/frame", "x reverb");

    for (const auto& [name, nanoseconds] : nanosecondsPerFrame)
    {
        const auto kindEnd = name.find('/');
        const auto blockEnd = name.find('/', name.find('/', kindEnd + 1) + 1);
        const auto kind = name.substr(0, kindEnd);
        if (kind == "reverb" || blockEnd == std::string::npos)
            continue;

        const auto peer = nanosecondsPerFrame.find("reverb" + name.substr(kindEnd, blockEnd - kindEnd));
        if (peer == nanosecondsPerFrame.end() || peer->second <= 0.0)
            continue;

        std::printf("%-44s %12.2f %10.3f\n", name.c_str(), nanoseconds, nanoseconds / peer->second);
    }
}
