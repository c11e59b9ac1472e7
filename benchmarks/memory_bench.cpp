// Peak memory: the peak resident set of the program from its start until the
// generator window is painted, beside the minimal Qt Widgets program
// (minimalwindow.cpp) from its start until its window is painted. The
// program's way there is the user's quickest: Return in the About window,
// whose OK button is the default one. Both run on the X display of the
// environment and are ended as soon as the window is seen; the kernel's
// account of their peak resident set is the figure.
//
// After the table it prints both medians, the ratio and whether it is within
// the target of 1.25 times the minimal program's median.
//
// Usage (needs an X server without other programs drawing, such as Xvfb;
// ./x bench provides one): memory_bench
#include "support/childprocess.h"
#include "support/sidebyside.h"
#include "support/windowwatch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr double RatioLimit = 1.25;
constexpr int Launches = 6; // of each program
constexpr std::chrono::seconds WindowTimeout{20};

const std::string AboutCaption = "About #1 QUOBI Meta Tag Generator";
const std::string GeneratorCaption = "#1 QUOBI Meta Tag Generator";
const std::string MinimalCaption = "Minimal Qt Widgets window";

constexpr double KiBPerMiB = 1024;

SideBySide Samples;

std::optional<double> MinimalPeakMiB(WindowWatch& watch)
{
    ChildProcess minimal(MINIMAL_WINDOW_PROGRAM);
    if (!watch.waitForPaintedWindow(minimal, MinimalCaption, WindowTimeout))
        return std::nullopt;
    return static_cast<double>(minimal.end().peakResidentKiB) / KiBPerMiB;
}

std::optional<double> ProgramPeakMiB(WindowWatch& watch)
{
    ChildProcess program(METATAG_PROGRAM);
    const auto about = watch.waitForPaintedWindow(program, AboutCaption, WindowTimeout);
    if (!about)
        return std::nullopt;
    watch.pressReturn(about->window);
    if (!watch.waitForPaintedWindow(program, GeneratorCaption, WindowTimeout))
        return std::nullopt;
    return static_cast<double>(program.end().peakResidentKiB) / KiBPerMiB;
}

void PeakMemory(benchmark::State& state)
{
    try {
        WindowWatch watch;
        for (auto _ : state) {
            const std::optional<double> program = ProgramPeakMiB(watch);
            const std::optional<double> minimal = MinimalPeakMiB(watch);
            if (!program || !minimal) {
                state.SkipWithError(program ? "the minimal program's window was not painted"
                                            : "the program did not reach a painted generator window");
                break;
            }
            Samples.program.push_back(*program);
            Samples.baseline.push_back(*minimal);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["program_MiB"] = Median(Samples.program);
    state.counters["minimal_MiB"] = Median(Samples.baseline);
    state.counters["ratio"] = Median(Samples.program) / Median(Samples.baseline);
}

} // namespace

BENCHMARK(PeakMemory)->Iterations(Launches)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatio(std::cout, "peak resident memory up to the generator window painted", Samples,
                            "minimal Qt program", "MiB", RatioLimit);
    return 0;
}
