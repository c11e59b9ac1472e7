// Speed of the meta tag composer, each input beside a baseline that only
// copies the bytes of the same output into a string reserved to its size.
//
// After the usual table it prints, per input, the ratio composer/baseline of
// the CPU times (the medians when run with --benchmark_repetitions) and
// whether the targets are met: a typical call under 2 microseconds, and at
// most 1.5 times the baseline from a 1 MiB description up.
//
// Usage: composer_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
// Machine-readable results: --benchmark_out=FILE --benchmark_out_format=json.
#include "composer/metatags.h"
#include "support/abortnotingreporter.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Main builds one deque of inputs and registers two benchmarks for each, both holding references
// into that deque. Before timing, the composer benchmark checks that its output equals the joined
// pieces the baseline appends, so both sides produce the same bytes. As runs finish, the reporter
// sorts their CPU times by input name and side, using the part of the benchmark name before and
// after the slash. Once all runs are done it pairs the two times per input and prints the
// verdicts. The deque has to outlive both the runs and the reporter.
constexpr double TypicalCallLimitSeconds = 2e-6;
constexpr double LargeInputRatioLimit = 1.5;
constexpr std::size_t LargeInputFrom = 1 << 20;

// Pieces holds views into this object's own Input. A copy of a Workload would still point at the
// original's texts, so pass it by reference and leave Input alone once Pieces is built.
struct Workload {
    std::string Name;
    MetaTagInput Input;
    // The output cut into the input's texts and the fixed texts between
    // them: what the baseline appends.
    std::vector<std::string_view> Pieces;
    std::size_t OutputSize = 0;
};

// Every change here needs a matching change in OutputPieces, or the Compose benchmarks end with an
// error. Rating, Classification and ReplyTo are filled in but have no piece there, so the expected
// output leaves them out.
MetaTagInput TypicalInput()
{
    MetaTagInput input;
    input.Title = "Hand-made Wooden Toys";
    input.Description = "Wooden toys made by hand in our workshop, for children of all ages.";
    input.Keywords = "wooden toys, hand-made toys, puzzles, gifts";
    input.Robots = "INDEX,FOLLOW";
    input.Revisit = "15 days";
    input.Rating = "General";
    input.Classification = "Shopping";
    input.Author = "Web Team";
    input.Copyright = "2024 Wooden Toy Workshop";
    input.ReplyTo = "shop@example.com";
    input.RedirectUrl = "https://www.example.com/shop/index.html";
    input.RedirectSeconds = "5";
    input.RobotsChecked = true;
    input.RevisitChecked = true;
    input.AuthorChecked = true;
    input.CopyrightChecked = true;
    input.JavaSelected = true;
    input.RedirectUrlEnabled = true;
    return input;
}

// Returns exactly size bytes, cutting the last sentence if needed. The sentence is 68 bytes, so 1
// MiB (1048576) takes 15420 whole copies, 1048560 bytes, and then the first 16 bytes, "Wooden toys
// made".
std::string LongDescription(std::size_t size)
{
    constexpr std::string_view sentence = "Wooden toys made by hand in our workshop, for children of all ages. ";
    std::string text;
    text.reserve(size);
    while (text.size() + sentence.size() <= size)
        text += sentence;
    text.append(sentence.substr(0, size - text.size()));
    return text;
}

// The pieces of the typical input's output; the seconds "5" go out as the
// fixed text "5000".
std::vector<std::string_view> OutputPieces(const MetaTagInput& in)
{
    return {
        "<head>\r\n<title>",
        in.Title,
        "</title>\r\n<meta name=\"revisit-after\" content=\"",
        in.Revisit,
        "\">\r\n<meta name=\"robots\" content=\"",
        in.Robots,
        "\">\r\n<meta name=\"description\" content=\"",
        in.Description,
        "\">\r\n<meta name=\"keywords\" content=\"",
        in.Keywords,
        "\">\r\n<meta name=\"author\" content=\"",
        in.Author,
        "\">\r\n<meta name=\"copyright\" content=\"",
        in.Copyright,
        "\">\r\n<script language=\"javascript\">\r\nsetTimeout(\"location.href=('",
        in.RedirectUrl,
        "')\", \"5000\");\r\n</script>\r\n</head>",
    };
}

// A deque never moves its elements, so the pieces' views into each input
// stay valid.
std::deque<Workload> MakeWorkloads()
{
    std::deque<Workload> workloads;
    const auto add = [&](std::string name, std::optional<std::size_t> descriptionSize) {
        // The input is filled in place, inside the deque. Short strings often keep their
        // characters within the string object itself, so moving the workload after taking the
        // views would break them.
        Workload& w = workloads.emplace_back();
        w.Name = std::move(name);
        w.Input = TypicalInput();
        if (descriptionSize)
            w.Input.Description = LongDescription(*descriptionSize);
        // Must come after the description is replaced, since assigning to the string can free the
        // buffer a view points at.
        w.Pieces = OutputPieces(w.Input);
        for (std::string_view piece : w.Pieces)
            w.OutputSize += piece.size();
    };
    add("typical", std::nullopt);
    add("description_1MiB", std::size_t{1} << 20);
    add("description_16MiB", std::size_t{16} << 20);
    return workloads;
}

// The baseline is only honest if it writes exactly what the composer writes.
bool BaselineMatchesComposer(const Workload& w)
{
    std::string expected;
    for (std::string_view piece : w.Pieces)
        expected += piece;
    const MetaTagResult result = ComposeMetaTags(w.Input);
    return result.Text == expected && result.Warnings.empty();
}

void Compose(benchmark::State& state, const Workload& w)
{
    // Runs outside the timed loop, so its cost does not enter the figures. A mismatch stops the
    // benchmark with an error instead of giving a ratio between different outputs.
    if (!BaselineMatchesComposer(w)) {
        state.SkipWithError("composer output differs from the baseline's pieces");
        return;
    }
    for (auto _ : state) {
        MetaTagResult result = ComposeMetaTags(w.Input);
        // Taking the pointer and then clobbering memory makes the compiler treat the bytes as
        // read, so it cannot drop the work of writing them.
        benchmark::DoNotOptimize(result.Text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.OutputSize));
}

void Baseline(benchmark::State& state, const Workload& w)
{
    for (auto _ : state) {
        std::string text;
        // With the full size reserved up front, the appends never reallocate, which leaves one
        // allocation and the plain copying.
        text.reserve(w.OutputSize);
        for (std::string_view piece : w.Pieces)
            text.append(piece);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.OutputSize));
}

// The console table, followed by the ratios and the targets.
class RatioReporter : public AbortNotingReporter {
public:
    explicit RatioReporter(const std::deque<Workload>& workloads)
        : workloads(workloads)
    {
    }

    // The two sides of an input arrive as separate runs, so each fills its own half of the entry
    // in timesByInput.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        AbortNotingReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // With repetitions, only the median aggregate counts and the single repetitions are
            // passed over; without them, the one plain run counts. Either way, one time per
            // benchmark is kept.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            const std::string& name = run.run_name.function_name; // "Compose/typical"
            // For "Compose/typical" the slash is at 7: the first 7 characters name the side, and
            // "typical" from position 8 is the key, which must equal Workload::Name.
            const std::size_t slash = name.find('/');
            Times& times = timesByInput[name.substr(slash + 1)];
            // The adjusted time is per iteration in the run's own unit, and the multiplier is
            // units per second: 1500 ns / 1e9 gives 1.5e-6 s. This makes inputs reported in
            // different units comparable.
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            (name.compare(0, slash, "Compose") == 0 ? times.composer : times.baseline) = seconds;
        }
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        out << "\ncomposer/baseline, CPU time per call:\n";
        for (const Workload& w : workloads) {
            const Times& times = timesByInput[w.Name];
            // A side is missing when a filter left it out or its run failed; no ratio is printed
            // then.
            if (!times.composer || !times.baseline)
                continue;
            const double ratio = *times.composer / *times.baseline;
            out << "  " << std::left << std::setw(20) << w.Name << std::right << std::fixed << std::setprecision(2)
                << std::setw(6) << ratio << "x  (composer " << Duration(*times.composer) << ", baseline "
                << Duration(*times.baseline) << ")";
            // Decided by the description's size, not the output's, and inclusive, so the input of
            // exactly 1 MiB is held to the target.
            if (w.Input.Description.size() >= LargeInputFrom)
                out << "  target <= " << LargeInputRatioLimit
                    << "x: " << (ratio <= LargeInputRatioLimit ? "met" : "MISSED");
            out << '\n';
        }
        // The lookup above may have created an empty entry for this name, so finding it is not
        // enough; the composer time must be there too.
        if (const auto typical = timesByInput.find("typical");
            typical != timesByInput.end() && typical->second.composer) {
            const double seconds = *typical->second.composer;
            out << "typical call: " << Duration(seconds) << ", target < " << Duration(TypicalCallLimitSeconds) << ": "
                << (seconds < TypicalCallLimitSeconds ? "met" : "MISSED") << '\n';
        }
        benchmark::ConsoleReporter::Finalize();
    }

private:
    // Picks the unit before rounding: 3.5e-7 gives "350.0 ns", 2e-6 gives "2.0 us", and a value
    // just under 1e-6 can print as "1000.0 ns".
    static std::string Duration(double seconds)
    {
        std::ostringstream text;
        text << std::fixed << std::setprecision(1);
        if (seconds < 1e-6)
            text << seconds * 1e9 << " ns";
        else if (seconds < 1e-3)
            text << seconds * 1e6 << " us";
        else
            text << seconds * 1e3 << " ms";
        return text.str();
    }

    // Seconds per call; empty until a usable run has been reported.
    struct Times {
        std::optional<double> composer;
        std::optional<double> baseline;
    };
    const std::deque<Workload>& workloads;
    std::map<std::string, Times> timesByInput;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const std::deque<Workload> workloads = MakeWorkloads();
    for (const Workload& w : workloads) {
        const benchmark::TimeUnit unit =
            w.OutputSize < LargeInputFrom ? benchmark::kNanosecond : benchmark::kMicrosecond;
        // std::cref passes the workload by reference, so its views and large texts are not copied.
        benchmark::RegisterBenchmark(("Compose/" + w.Name).c_str(), Compose, std::cref(w))->Unit(unit);
        benchmark::RegisterBenchmark(("Baseline/" + w.Name).c_str(), Baseline, std::cref(w))->Unit(unit);
    }

    RatioReporter reporter(workloads);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A missed target is only printed; it does not change the exit status.
    return reporter.anyAborted() ? 1 : 0;
}
