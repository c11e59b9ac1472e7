// The peak resident set of a program run to its end, as GNU time counts it.
//
// wait4's ru_maxrss for the child cannot serve a benchmark: Linux folds the
// resident set of the memory a process leaves at exec into its peak, and a
// child of posix_spawn leaves its starter's memory. A benchmark that holds
// more than the program (the pages it expects, say) would report its own
// size. GNU time starts the program from a process of its own, which is
// small.
#pragma once

#include "support/childprocess.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

struct PeakMemoryRun {
    ProcessResult Result; // the program's status and output
    long PeakResidentKiB = 0;
};

// Runs argv to its end through GNU time (the `time` package), which writes
// the figure to `report`. Throws std::runtime_error when the program ran but
// no figure came of it.
inline PeakMemoryRun RunMeasuringPeakMemory(const std::vector<std::string>& argv, const std::filesystem::path& report,
                                            ProcessOptions options = {})
{
    std::vector<std::string> timed{"time", "--format=%M", "--output=" + report.string(), "--"};
    timed.insert(timed.end(), argv.begin(), argv.end());
    std::filesystem::remove(report);
    PeakMemoryRun run{RunProcess(timed, std::move(options))};

    // The figure is the report's last line; a program that failed has a line
    // about its status before it.
    std::ifstream in(report);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), run.PeakResidentKiB);
    if (error != std::errc{} || end != last.data() + last.size() || run.PeakResidentKiB <= 0)
        throw std::runtime_error("GNU time gave no peak memory for " + argv.front() + " in " + report.string() + ": \""
                                 + last + '"');
    std::filesystem::remove(report);
    return run;
}
