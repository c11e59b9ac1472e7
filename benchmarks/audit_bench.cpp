// The audit of a site of 10,000 pages of about 30 KB each, in process, beside
// merely parsing the same pages' heads in the same run: every page read,
// measured and judged, against the parser alone.
//
// And the program's memory: metatag-compose audit --json run as a process
// on sites of 2,000 and 10,000 pages, its peak resident set (as GNU time
// counts it) beside the bytes the duplicate index holds (each page's path,
// title and description), so that memory that grows with the pages beyond
// that index shows.
//
// And the HTML report of the 10,000 pages: its size, and the time headless
// Chromium takes to open it, from its navigation's start until it is laid
// out (its own performance clock, read once it has loaded).
//
// Usage: audit_bench
#include "support/abortnotingreporter.h"
#include "support/childprocess.h"
#include "support/elapsed.h"
#include "support/files.h"
#include "support/medians.h"
#include "support/pagebody.h"
#include "support/peakmemory.h"

#include "compose/audit/siteaudit.h"
#include "compose/html/headparse.h"
#include "compose/testsupport/headlesschromium.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The three limits are only compared in the summary that main prints. Missing a report target
// changes the word "met" to "MISSED" and raises no error.
constexpr double RatioLimit = 1.5;
constexpr double ReportMegabytesLimit = 10;
constexpr double ReportOpeningMsLimit = 5000;
constexpr int Pages = 10000;
constexpr std::size_t PageBytes = 30 * 1024;
// Page n takes body n % BodyKinds, so page 16 gets body 0 and page 17 gets body 1. Sixteen bodies
// serve the whole site, and their making stays outside the timed loops.
constexpr int BodyKinds = 16;

// The folder comes from the build's BENCH_WORK_DIR. main deletes it with all its contents at the
// end, so it must hold nothing worth keeping.
const fs::path WorkDir = BENCH_WORK_DIR;

// Every tenth title is too wide for a result and too long for the tips, and
// every page shares its description with the page before or after it.
std::string Title(int number)
{
    // The number at the end of both forms keeps every title different, so shared titles add
    // nothing to the duplicates.
    const std::string n = std::to_string(number);
    return number % 10 == 0
        ? "Wooden toys, puzzles, trains and dolls' houses made by hand in Devon from oak and beech, page " + n
        : "Wooden toys made by hand, page " + n;
}

std::string Description(int number)
{
    // The integer division pairs neighbours: pages 2 and 3 both give "Collection 1". Page 1 (0)
    // and page 10,000 (5000) have no partner, which leaves 4,999 pairs.
    return "Wooden toys, puzzles and trains made by hand in Devon from oak and beech, finished with natural oils. "
           "Collection "
        + std::to_string(number / 2) + ".";
}

// Gives the text up to and including the closing head tag; callers append one of the Bodies. Both
// timed loops build their pages this way, so the cost of building is in both times.
std::string Head(int number)
{
    const std::string n = std::to_string(number);
    return "<!DOCTYPE html>\n<html lang=\"en\">\n  <head>\n    <meta charset=\"utf-8\">\n    <title>" + Title(number)
        + "</title>\n    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          "    <meta name=\"description\" content=\""
        + Description(number) + "\">\n    <link rel=\"canonical\" href=\"https://toys.example/page" + n
        + ".html\">\n    <link rel=\"stylesheet\" href=\"/style.css\">\n"
          "    <meta property=\"og:title\" content=\"Wooden toys, page "
        + n + "\">\n    <meta property=\"og:image\" content=\"/images/toy" + n + ".jpg\">\n  </head>\n";
}

// pageBytes is the size of head and body together and must exceed the length of Head(0), because
// the subtraction is unsigned and would wrap. Other heads differ a little in length, so page sizes
// are approximate.
std::vector<std::string> Bodies(std::size_t pageBytes)
{
    std::vector<std::string> bodies;
    for (int kind = 0; kind < BodyKinds; ++kind)
        bodies.push_back(PageBody(kind, pageBytes - Head(0).size()));
    return bodies;
}

std::string PageName(int number)
{
    return "page" + std::to_string(number) + ".html";
}

// Each finished iteration adds one entry to both lists, so they stay equally long. They live at
// file level because main prints from them as well.
std::vector<double> AuditMs, ParseMs;
std::size_t FindingsSeen = 0;

// Parses and then audits the same pages in every iteration, so both times come from the same
// machine under much the same load and their ratio means more than either alone.
void AuditBesideParsing(benchmark::State& state)
{
    try {
        const std::vector<std::string> bodies = Bodies(PageBytes);
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            std::size_t parsed = 0;
            for (int number = 1; number <= Pages; ++number)
                VisitParsedHead(Head(number) + bodies[number % BodyKinds], [&parsed](const ParsedHead&) { ++parsed; });
            const double parseMs = MillisecondsSince(start);
            if (parsed != Pages)
                throw std::runtime_error("not every head was parsed");

            start = std::chrono::steady_clock::now();
            // A new SiteAudit for each iteration: one kept from the last round would already know
            // these pages and count them as duplicates of themselves.
            SiteAudit site(AuditLimits{});
            std::size_t findings = 0;
            for (int number = 1; number <= Pages; ++number)
                findings += site.audit(PageName(number), Head(number) + bodies[number % BodyKinds]).Findings.size();
            // Asked for only after the last page, since a shared description shows once both pages
            // are in. The floor checked below is 10000 / 10 * 2 + 10000 / 2 - 1 = 6,999 findings:
            // two for each of 1,000 long titles and one for each of 4,999 pairs.
            findings += site.duplicates().size();
            const double auditMs = MillisecondsSince(start);
            // A tenth of the titles cut and too long, and the descriptions
            // shared by two pages each.
            if (findings < Pages / 10 * 2 + Pages / 2 - 1)
                throw std::runtime_error("the audit found too little: " + std::to_string(findings));
            FindingsSeen = findings;
            AuditMs.push_back(auditMs);
            ParseMs.push_back(parseMs);
            // The benchmark's own time is the audit's alone, in seconds; the parsing shows only in
            // the counters.
            state.SetIterationTime(auditMs / 1000);
        }
    } catch (const std::exception& error) {
        // Leaves before the counters, whose medians would be taken from lists that may still be
        // empty.
        state.SkipWithError(error.what());
        return;
    }
    state.counters["audit_ms"] = Median(AuditMs);
    state.counters["parse_ms"] = Median(ParseMs);
    state.counters["ratio"] = Median(AuditMs) / Median(ParseMs);
}

struct MemorySample {
    int Pages = 0;
    long PeakKiB = 0;
    std::size_t IndexBytes = 0; // paths, titles and descriptions
};
// Holds the 2,000-page sample first and the 10,000-page one second; main subtracts them in that
// order.
std::vector<MemorySample> Memory;

void ProgramMemory(benchmark::State& state)
{
    try {
        // Small pages of about 2 KB do here, because the paths, titles and descriptions being
        // counted do not depend on the body.
        const std::vector<std::string> bodies = Bodies(2048);
        for (auto _ : state) {
            Memory.clear();
            for (int pages : {2000, Pages}) {
                const fs::path root = WorkDir / "site";
                // ReportOpening uses the same folder, so each site starts from nothing and holds
                // exactly the pages written below.
                fs::remove_all(root);
                fs::create_directories(root);
                MemorySample sample;
                sample.Pages = pages;
                for (int number = 1; number <= pages; ++number) {
                    WriteWhole(root / PageName(number), Head(number) + bodies[number % BodyKinds]);
                    sample.IndexBytes += PageName(number).size() + Title(number).size() + Description(number).size();
                }
                const PeakMemoryRun run = RunMeasuringPeakMemory({COMPOSE_PROGRAM, "audit", root.string(), "--json"},
                                                                 WorkDir / "peak-memory", {.OutputFile = "/dev/null"});
                // This site is built to give findings, and 3 is the only status accepted for it;
                // even 0 counts as a failure.
                if (run.Result.ExitStatus != 3)
                    throw std::runtime_error("the audit ended with status " + std::to_string(run.Result.ExitStatus)
                                             + ": " + run.Result.Err);
                sample.PeakKiB = run.PeakResidentKiB;
                Memory.push_back(sample);
            }
        }
    } catch (const std::exception& error) {
        // A failure at the second size leaves one sample in Memory, and main then prints no
        // growth.
        state.SkipWithError(error.what());
    }
}

std::size_t ReportBytes = 0;
std::vector<double> ReportOpeningMs;

// Writes the site once, then audits it and opens a fresh report in each iteration. Only the
// opening is timed.
void ReportOpening(benchmark::State& state)
{
    try {
        const std::vector<std::string> bodies = Bodies(PageBytes);
        const fs::path root = WorkDir / "site";
        fs::remove_all(root);
        fs::create_directories(root);
        for (int number = 1; number <= Pages; ++number)
            WriteWhole(root / PageName(number), Head(number) + bodies[number % BodyKinds]);
        // Kept beside the site folder, not in it, so that a later iteration's audit does not meet
        // the report among the pages.
        const fs::path report = WorkDir / "report.html";
        for (auto _ : state) {
            const ProcessResult audit =
                RunProcess({COMPOSE_PROGRAM, "audit", root.string(), "--json", "--report", report.string()},
                           {.OutputFile = "/dev/null"});
            if (audit.ExitStatus != 3)
                throw std::runtime_error("the audit ended with status " + std::to_string(audit.ExitStatus) + ": "
                                         + audit.Err);
            ReportBytes = fs::file_size(report);
            // The page's own clock, read after asking for its layout.
            const std::string answer =
                PageAnswer(report,
                           "document.documentElement.scrollHeight > 0 && document.querySelectorAll('.page').length"
                           " ? performance.now() : -1",
                           1200, 900, WorkDir);
            // An answer that does not start with a number makes std::stod throw, which ends in the
            // handler below. The script gives -1 when the page has no height or no element of
            // class "page".
            const double openingMs = std::stod(answer);
            if (openingMs < 0)
                throw std::runtime_error("the report shows no pages");
            ReportOpeningMs.push_back(openingMs);
            state.SetIterationTime(openingMs / 1000);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["report_bytes"] = static_cast<double>(ReportBytes);
    state.counters["opening_ms"] = Median(ReportOpeningMs);
}

} // namespace

BENCHMARK(AuditBesideParsing)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportOpening)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [] {
        std::cout << "\nA site of " << Pages << " pages of about " << PageBytes / 1024 << " KB, audited ("
                  << FindingsSeen << " findings) beside parsing their heads, in one process:\n";
        PrintRatio(std::cout, "  elapsed", AuditMs, ParseMs, "parsing the heads", "ms", RatioLimit);
        // Without both samples, after a failure or when the benchmark was not run, there is no
        // growth to print.
        if (Memory.size() == 2) {
            const double growthKiB = static_cast<double>(Memory[1].PeakKiB - Memory[0].PeakKiB);
            // The sizes are unsigned, but the second site contains all the pages of the first and
            // more, so the difference cannot wrap.
            const double indexKiB = static_cast<double>(Memory[1].IndexBytes - Memory[0].IndexBytes) / 1024;
            std::cout << std::fixed << std::setprecision(1) << "metatag-compose audit --json: peak "
                      << Memory[0].PeakKiB << " KiB for " << Memory[0].Pages << " pages, " << Memory[1].PeakKiB
                      << " KiB for " << Memory[1].Pages << " pages: " << growthKiB << " KiB more, beside about "
                      << indexKiB << " KiB more of paths, titles and descriptions\n";
        }
        if (!ReportOpeningMs.empty()) {
            // Decimal megabytes, matching the limit: 10 means 10,000,000 bytes, not 10 * 1024 *
            // 1024.
            const double megabytes = static_cast<double>(ReportBytes) / 1e6;
            const double openingMs = Median(ReportOpeningMs);
            std::cout << std::fixed << std::setprecision(1) << "metatag-compose audit --report of " << Pages
                      << " pages: " << megabytes << " MB, target <= " << ReportMegabytesLimit
                      << " MB: " << (megabytes <= ReportMegabytesLimit ? "met" : "MISSED")
                      << "\n  opened in headless Chromium in " << openingMs << " ms (median of "
                      << ReportOpeningMs.size() << "), target <= " << ReportOpeningMsLimit
                      << " ms: " << (openingMs <= ReportOpeningMsLimit ? "met" : "MISSED") << '\n';
        }
        // Comes last, when the figures are already in memory and no benchmark needs the sites or
        // the report any more.
        fs::remove_all(WorkDir);
    });
}
