/*
 * Records one nanoseconds-per-frame figure per run name as Google Benchmark reports each batch,
 * then hands the batch unchanged to the console reporter. printSummary, called after all runs,
 * pairs each figure that is not the reverb with the reverb at the same rate and block size, prints
 * both with their ratio, and checks chain runs against two fixed goals. The map is ordered by
 * name, so the table comes out sorted by name.
 */
#include "RatioReporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const auto& run : runs)
    {
        // Runs that carry no such counter are left out of the summary.
        const auto counter = run.counters.find("ns/frame");
        if (counter == run.counters.end())
            continue;

        // With repetitions the fastest one stands for the run; without, the
        // single measurement does.
        const bool fastestRepetition = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
        // When there are repetitions, the single repetitions and the other aggregates are skipped,
        // so only "min" is kept.
        if (fastestRepetition || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
            nanosecondsPerFrame[run.run_name.str()] = counter->second.value;
    }

    ConsoleReporter::ReportRuns(runs);
}

namespace
{
// What the chain may cost: at mid settings, 48 kHz and 512-frame blocks, and
// at any setting of the sweep.
constexpr const char* goalRun = "chain/48000/512/mid";
constexpr double goalAtMid = 0.5;
constexpr double goalAnywhere = 0.6;
} // namespace

// Names are "<kind>/<rate>/<block>[/<setting>]"; the peer is "reverb/<rate>/<block>".
void RatioReporter::printSummary() const
{
    std::printf("\n%-44s %12s %10s\n", "run", "ns/frame", "x reverb");

    // -1 stands for "not seen"; every ratio that gets this far is positive, so the first chain
    // ratio replaces it.
    double atMid = -1.0;
    double highest = -1.0;
    std::string highestRun;

    for (const auto& [name, nanoseconds] : nanosecondsPerFrame)
    {
        const auto kindEnd = name.find('/');
        // For "chain/48000/512/mid": kindEnd is 5, the second slash 11, blockEnd 15, and the peer
        // looked up is "reverb" + "/48000/512".
        const auto blockEnd = name.find('/', name.find('/', kindEnd + 1) + 1);
        const auto kind = name.substr(0, kindEnd);
        if (kind == "reverb" || blockEnd == std::string::npos)
            continue;

        const auto peer = nanosecondsPerFrame.find("reverb" + name.substr(kindEnd, blockEnd - kindEnd));
        // A missing or non-positive peer figure drops the row, so there is never a division by
        // zero.
        if (peer == nanosecondsPerFrame.end() || peer->second <= 0.0)
            continue;

        const double ratio = nanoseconds / peer->second;
        std::printf("%-44s %12.2f %10.3f\n", name.c_str(), nanoseconds, ratio);

        if (kind != "chain")
            continue;
        // This goal is checked only when that exact run was measured; otherwise its summary line
        // is not printed.
        if (name == goalRun)
            atMid = ratio;
        if (ratio > highest)
        {
            highest = ratio;
            highestRun = name;
        }
    }

    if (atMid >= 0.0)
        std::printf("\nchain at mid settings (%s): %.3f x reverb, goal <= %.1f: %s\n", goalRun, atMid, goalAtMid,
                    atMid <= goalAtMid ? "met" : "MISSED");
    if (highest >= 0.0)
        std::printf("highest chain run (%s): %.3f x reverb, goal <= %.1f: %s\n", highestRun.c_str(), highest,
                    goalAnywhere, highest <= goalAnywhere ? "met" : "MISSED");
}
