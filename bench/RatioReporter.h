#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// Prints the usual console lines, then a summary: nanoseconds per stereo frame
// of each chain run and its ratio to the reference reverb at the same sample
// rate and block size, measured in the same process. With repetitions, each
// run's fastest repetition (the "min" statistic) stands for it.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void printSummary() const;

private:
    std::map<std::string, double> nanosecondsPerFrame;
};
