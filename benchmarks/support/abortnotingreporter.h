// Google Benchmark's console table, noting whether a benchmark aborted
// (SkipWithError): the benchmark programs then end with a failure status,
// so that a run that measured nothing cannot pass for one that did.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

class AbortNotingReporter : public benchmark::ConsoleReporter {
public:
    explicit AbortNotingReporter(OutputOptions options = OO_Tabular)
        : benchmark::ConsoleReporter(options)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                m_anyAborted = true;
        benchmark::ConsoleReporter::ReportRuns(runs);
    }

    bool anyAborted() const { return m_anyAborted; }

private:
    bool m_anyAborted = false;
};

// A benchmark program's main(): runs the benchmarks that the command line
// names through this reporter, then prints the summary. Fails when an
// argument is not understood or a benchmark aborted.
template <typename PrintSummary>
int RunBenchmarks(int argc, char** argv, PrintSummary printSummary)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AbortNotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary();
    return reporter.anyAborted() ? 1 : 0;
}
