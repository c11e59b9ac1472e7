// Start-up time: from the start of the process to its first window painted on
// the screen. The program (its first window is the About window) is launched
// alternately with the minimal Qt Widgets program (minimalwindow.cpp), the
// floor for any Qt program on this machine, on the X display of the
// environment; the watcher sees the windows through X.
//
// After the table it prints both medians, the ratio and whether it is within
// the target of 1.2 times the minimal program's median. Beside it, for the
// same launches, the processor time each used up to its window: less
// disturbed by other load on the machine, it shows where a change helps.
//
// Usage (needs an X server without other programs drawing, such as Xvfb;
// ./x bench provides one): startup_bench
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

constexpr double RatioLimit = 1.2;
constexpr int Launches = 15;       // of each program, measured
constexpr int WarmUpLaunches = 2;  // of each, first, to fill the file cache
constexpr std::chrono::seconds WindowTimeout{20};

const std::string AboutCaption = "About #1 QUOBI Meta Tag Generator";
const std::string MinimalCaption = "Minimal Qt Widgets window";

SideBySide WallTimes;
SideBySide CpuTimes;

struct StartUpTimes {
    double wallMs = 0; // from the start of the process to its window painted
    double cpuMs = 0;  // used by all its threads meanwhile
};

std::optional<StartUpTimes> TimeToFirstWindow(WindowWatch& watch, const std::string& program,
                                              const std::string& caption)
{
    ChildProcess process(program);
    const auto shown = watch.waitForPaintedWindow(process, caption, WindowTimeout);
    if (!shown)
        return std::nullopt;
    const double wallMs = std::chrono::duration<double, std::milli>(shown->painted - process.started()).count();
    return StartUpTimes{wallMs, process.end().cpuMilliseconds};
}

void StartUp(benchmark::State& state)
{
    try {
        WindowWatch watch;
        for (int i = 0; i < WarmUpLaunches; ++i) {
            TimeToFirstWindow(watch, METATAG_PROGRAM, AboutCaption);
            TimeToFirstWindow(watch, MINIMAL_WINDOW_PROGRAM, MinimalCaption);
        }
        bool programFirst = true;
        for (auto _ : state) {
            // Alternating which one goes first evens out what one launch
            // leaves behind for the next.
            std::optional<StartUpTimes> program, minimal;
            if (programFirst)
                program = TimeToFirstWindow(watch, METATAG_PROGRAM, AboutCaption);
            minimal = TimeToFirstWindow(watch, MINIMAL_WINDOW_PROGRAM, MinimalCaption);
            if (!programFirst)
                program = TimeToFirstWindow(watch, METATAG_PROGRAM, AboutCaption);
            programFirst = !programFirst;
            if (!program || !minimal) {
                state.SkipWithError(program ? "the minimal program's window was not painted"
                                            : "the About window was not painted");
                break;
            }
            WallTimes.program.push_back(program->wallMs);
            WallTimes.baseline.push_back(minimal->wallMs);
            CpuTimes.program.push_back(program->cpuMs);
            CpuTimes.baseline.push_back(minimal->cpuMs);
            state.SetIterationTime(program->wallMs / 1000);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["program_ms"] = Median(WallTimes.program);
    state.counters["minimal_ms"] = Median(WallTimes.baseline);
    state.counters["ratio"] = Median(WallTimes.program) / Median(WallTimes.baseline);
    state.counters["program_cpu_ms"] = Median(CpuTimes.program);
    state.counters["minimal_cpu_ms"] = Median(CpuTimes.baseline);
}

} // namespace

BENCHMARK(StartUp)->Iterations(Launches)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatio(std::cout, "start-up to the first window painted", WallTimes, "minimal Qt program",
                            "ms", RatioLimit);
    PrintRatio(std::cout, "processor time meanwhile", CpuTimes, "minimal Qt program", "ms");
    return 0;
}
