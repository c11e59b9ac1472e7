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
