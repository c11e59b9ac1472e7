// Start-up time: from the start of the process to its first window painted on
// the screen. The program (its first window is the About window) is launched
// in turn with the minimal Qt Widgets program (minimalwindow.cpp), whose
// empty window is the floor the target is set against, and, for reference,
// the same minimal program showing one line of text. They run on the X
// display of the environment; the watcher sees their windows through X.
//
// After the table it prints the medians, the ratio to the empty window and
// whether it is within the target of 1.2 times its median, then the ratio to
// the window with text. Beside the elapsed time it gives the processor time
// each used up to its window: less disturbed by other load on the machine,
// it shows better where a change helps.
//
// Usage (needs an X server without other programs drawing, such as Xvfb;
// ./x bench provides one): startup_bench
#include "support/abortnotingreporter.h"
#include "support/childprocess.h"
#include "support/medians.h"
#include "support/windowwatch.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <csignal>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double RatioLimit = 1.2;
constexpr int Rounds = 15;      // measured launches of each
constexpr int WarmUpRounds = 2; // launches of each first, to fill the file cache
constexpr std::chrono::seconds WindowTimeout{20};

struct Contender {
    std::string Name;
    std::string Program;
    std::vector<std::string> Arguments;
    std::string Caption;
    std::vector<double> WallMs; // from the start of the process to its window painted
    std::vector<double> CpuMs;  // used by all its threads meanwhile
};

std::array<Contender, 3> Contenders{{
    {"program", METATAG_PROGRAM, {}, "About #1 QUOBI Meta Tag Generator", {}, {}},
    {"empty window", MINIMAL_WINDOW_PROGRAM, {}, "Minimal Qt Widgets window", {}, {}},
    {"window with text", MINIMAL_WINDOW_PROGRAM, {"--with-label"}, "Minimal Qt Widgets window", {}, {}},
}};
Contender& Program = Contenders[0];
Contender& EmptyWindow = Contenders[1];
Contender& WindowWithText = Contenders[2];

// Launches it once; false when its window was not painted in time.
bool Launch(WindowWatch& watch, Contender& contender, bool record)
{
    std::vector<std::string> argv{contender.Program};
    argv.insert(argv.end(), contender.Arguments.begin(), contender.Arguments.end());
    ChildProcess process(argv, WindowWatch::OnTheXServer());
    const auto shown = watch.waitForPaintedWindow(process, contender.Caption, WindowTimeout);
    if (!shown)
        return false;
    const double wallMs = std::chrono::duration<double, std::milli>(shown->Painted - process.started()).count();
    // Ended right away, its processor time is that of its way to the window.
    process.signal(SIGKILL);
    const double cpuMs = process.wait().CpuMilliseconds;
    if (record) {
        contender.WallMs.push_back(wallMs);
        contender.CpuMs.push_back(cpuMs);
    }
    return true;
}

void StartUp(benchmark::State& state)
{
    try {
        WindowWatch watch;
        for (int round = 0; round < WarmUpRounds; ++round)
            for (Contender& contender : Contenders)
                Launch(watch, contender, false);
        std::size_t first = 0;
        for (auto _ : state) {
            // Each round starts with another one, which evens out what one
            // launch leaves behind for the next.
            for (std::size_t i = 0; i < Contenders.size(); ++i) {
                Contender& contender = Contenders[(first + i) % Contenders.size()];
                if (!Launch(watch, contender, true)) {
                    state.SkipWithError(("the window of the " + contender.Name + " was not painted").c_str());
                    return;
                }
            }
            first = (first + 1) % Contenders.size();
            state.SetIterationTime(Program.WallMs.back() / 1000);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["program_ms"] = Median(Program.WallMs);
    state.counters["empty_ms"] = Median(EmptyWindow.WallMs);
    state.counters["text_ms"] = Median(WindowWithText.WallMs);
    state.counters["ratio"] = Median(Program.WallMs) / Median(EmptyWindow.WallMs);
    state.counters["program_cpu_ms"] = Median(Program.CpuMs);
    state.counters["empty_cpu_ms"] = Median(EmptyWindow.CpuMs);
}

} // namespace

BENCHMARK(StartUp)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AbortNotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::cout << "\nStart-up, from process start to the first window painted:\n";
    PrintRatio(std::cout, "  elapsed", Program.WallMs, EmptyWindow.WallMs, "minimal Qt program", "ms", RatioLimit);
    PrintRatio(std::cout, "  for reference", Program.WallMs, WindowWithText.WallMs,
               "minimal Qt program with one line of text", "ms");
    PrintRatio(std::cout, "  processor time", Program.CpuMs, EmptyWindow.CpuMs, "minimal Qt program", "ms");
    return reporter.anyAborted() ? 1 : 0;
}
