// Peak memory: the peak resident set of the program from its start until the
// generator window is painted, beside the minimal Qt Widgets program
// (minimalwindow.cpp) from its start until its empty window is painted, the
// floor the target is set against, and, for reference, the same minimal
// program showing one line of text. The program's way to the generator
// window is the user's quickest: Return in the About window, whose OK button
// is the default one. All run on the X display of the environment and are
// ended as soon as the window is seen painted; the kernel's account of their
// peak resident set is the figure.
//
// After the table it prints the medians, the ratio to the empty window and
// whether it is within the target of 1.25 times its median, then the ratio
// to the window with text.
//
// Usage (needs an X server without other programs drawing, such as Xvfb;
// ./x bench provides one): memory_bench
#include "support/abortnotingreporter.h"
#include "support/childprocess.h"
#include "support/medians.h"
#include "support/windowwatch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double RatioLimit = 1.25;
constexpr int Rounds = 6; // launches of each
constexpr std::chrono::seconds WindowTimeout{20};
constexpr double KiBPerMiB = 1024;

const std::string AboutCaption = "About #1 QUOBI Meta Tag Generator";
const std::string GeneratorCaption = "#1 QUOBI Meta Tag Generator";
const std::string MinimalCaption = "Minimal Qt Widgets window";

std::vector<double> ProgramMiB;
std::vector<double> EmptyWindowMiB;
std::vector<double> WindowWithTextMiB;

// Ended right after the moment of interest, its peak is that of its life up
// to then.
double PeakMiBEndingNow(ChildProcess& process)
{
    process.signal(SIGKILL);
    return static_cast<double>(process.wait().PeakResidentKiB) / KiBPerMiB;
}

std::optional<double> MinimalPeakMiB(WindowWatch& watch, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{MINIMAL_WINDOW_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess minimal(argv, WindowWatch::OnTheXServer());
    if (!watch.waitForPaintedWindow(minimal, MinimalCaption, WindowTimeout))
        return std::nullopt;
    return PeakMiBEndingNow(minimal);
}

std::optional<double> ProgramPeakMiB(WindowWatch& watch)
{
    ChildProcess program({METATAG_PROGRAM}, WindowWatch::OnTheXServer());
    const auto about = watch.waitForPaintedWindow(program, AboutCaption, WindowTimeout);
    if (!about)
        return std::nullopt;
    watch.pressReturn(about->Id);
    if (!watch.waitForPaintedWindow(program, GeneratorCaption, WindowTimeout))
        return std::nullopt;
    return PeakMiBEndingNow(program);
}

void PeakMemory(benchmark::State& state)
{
    try {
        WindowWatch watch;
        for (auto _ : state) {
            const std::optional<double> program = ProgramPeakMiB(watch);
            const std::optional<double> empty = MinimalPeakMiB(watch, {});
            const std::optional<double> withText = MinimalPeakMiB(watch, {"--with-label"});
            if (!program) {
                state.SkipWithError("the program did not reach a painted generator window");
                return;
            }
            if (!empty || !withText) {
                state.SkipWithError("the minimal program's window was not painted");
                return;
            }
            ProgramMiB.push_back(*program);
            EmptyWindowMiB.push_back(*empty);
            WindowWithTextMiB.push_back(*withText);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["program_MiB"] = Median(ProgramMiB);
    state.counters["empty_MiB"] = Median(EmptyWindowMiB);
    state.counters["text_MiB"] = Median(WindowWithTextMiB);
    state.counters["ratio"] = Median(ProgramMiB) / Median(EmptyWindowMiB);
}

} // namespace

BENCHMARK(PeakMemory)->Iterations(Rounds)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AbortNotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::cout << "\nPeak resident memory, from process start to the (generator) window painted:\n";
    PrintRatio(std::cout, "  peak", ProgramMiB, EmptyWindowMiB, "minimal Qt program", "MiB", RatioLimit);
    PrintRatio(std::cout, "  for reference", ProgramMiB, WindowWithTextMiB, "minimal Qt program with one line of text",
               "MiB");
    return reporter.anyAborted() ? 1 : 0;
}
