// The sitemap of a site of 10,000 pages of about 30 KB each, run in process
// over the site's folder, beside merely parsing the same pages' heads in the
// same process: every page read from its file, decoded, judged and listed,
// against the parser alone. Without --dates the run reads each page's head
// only; with --dates it also reads the whole page's text for its digest,
// which is the cost shown beside the first.
//
// And the run's memory: a small program that runs the sitemap (with dates)
// on sites of 2,000 and 10,000 pages, its peak resident set as GNU time
// counts it, beside what the run must hold of each page: its path, and its
// lines of sitemap.xml and the dates file (its URL and date, its key,
// digest and date), which it writes only once every page is read; and on
// 10,000 pages of 30 KB, where it should be no more than on 2 KB pages.
// Memory that grows with the pages beyond that, or with their size, shows.
//
// Usage: sitemap_bench
#include "support/abortnotingreporter.h"
#include "support/childprocess.h"
#include "support/elapsed.h"
#include "support/files.h"
#include "support/medians.h"
#include "support/pagebody.h"
#include "support/peakmemory.h"

#include "compose/html/headparse.h"
#include "compose/sitemap/sitemaprun.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double RatioLimit = 1.5;
constexpr int Pages = 10000;
constexpr std::size_t PageBytes = 30 * 1024;
constexpr int BodyKinds = 16;
const std::string BaseUrl = "https://toys.example/";

const fs::path WorkDir = BENCH_WORK_DIR;

// Every tenth page is kept out of the index, every fiftieth names another
// page as canonical: the run judges as well as lists.
std::string Head(int number)
{
    const std::string n = std::to_string(number);
    std::string head = "<!DOCTYPE html>\n<html lang=\"en\">\n  <head>\n    <meta charset=\"utf-8\">\n"
                       "    <title>Wooden toys made by hand, page "
        + n
        + "</title>\n    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          "    <meta name=\"description\" content=\"Wooden toys, puzzles and trains made by hand in Devon, "
          "collection "
        + n + ".\">\n    <link rel=\"canonical\" href=\"" + BaseUrl + "shop/page" + (number % 50 == 5 ? "0" : n)
        + ".html\">\n    <link rel=\"stylesheet\" href=\"/style.css\">\n";
    if (number % 10 == 0)
        head += "    <meta name=\"robots\" content=\"noindex, follow\">\n";
    return head + "    <meta property=\"og:image\" content=\"/images/toy" + n + ".jpg\">\n  </head>\n";
}

std::string PagePath(int number)
{
    return "shop/page" + std::to_string(number) + ".html";
}

// A site of `pages` pages of about `pageBytes` below `root`; the pages' bytes.
std::vector<std::string> WriteSite(const fs::path& root, int pages, std::size_t pageBytes)
{
    fs::remove_all(root);
    fs::create_directories(root / "shop");
    std::vector<std::string> bodies;
    for (int kind = 0; kind < BodyKinds; ++kind)
        bodies.push_back(PageBody(kind, pageBytes - Head(0).size(), "<!-- built 2024-05-01 -->"));
    std::vector<std::string> written;
    for (int number = 1; number <= pages; ++number) {
        written.push_back(Head(number) + bodies[number % BodyKinds]);
        WriteWhole(root / PagePath(number), written.back());
    }
    return written;
}

// The run, its summary line on standard error left out of the benchmark's
// output.
SitemapOutcome QuietRun(const SitemapRequest& request)
{
    if (std::fflush(stderr) != 0)
        throw std::runtime_error("cannot flush standard error");
    const int saved = ::dup(STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool aside = saved >= 0 && devNull >= 0 && ::dup2(devNull, STDERR_FILENO) >= 0;
    if ((devNull >= 0 && ::close(devNull) != 0) || !aside)
        throw std::runtime_error("cannot set standard error aside");
    SitemapOutcome outcome;
    std::exception_ptr failure;
    try {
        outcome = RunSitemap(request);
    } catch (...) {
        failure = std::current_exception();
    }
    const bool restored = std::fflush(stderr) == 0 && ::dup2(saved, STDERR_FILENO) >= 0;
    if (::close(saved) != 0 || !restored)
        throw std::runtime_error("cannot put standard error back");
    if (failure)
        std::rethrow_exception(failure);
    return outcome;
}

std::vector<double> PlainMs, DatedMs, ParseMs;
std::size_t ListedSeen = 0;

void SitemapBesideParsing(benchmark::State& state)
{
    try {
        const fs::path root = WorkDir / "site";
        const std::vector<std::string> pages = WriteSite(root, Pages, PageBytes);
        SitemapRequest request;
        request.Root = root;
        request.BaseUrl = BaseUrl;
        SitemapRequest dated = request;
        dated.Dates = WorkDir / "dates.json";
        dated.Today = "2024-05-01";
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            std::size_t parsed = 0;
            for (const std::string& page : pages)
                VisitParsedHead(page, [&parsed](const ParsedHead&) { ++parsed; });
            const double parseMs = MillisecondsSince(start);
            if (parsed != Pages)
                throw std::runtime_error("not every head was parsed");

            // Each run writes its files afresh, as the first run on a site does.
            fs::remove(root / "sitemap.xml");
            fs::remove(root / "robots.txt");
            start = std::chrono::steady_clock::now();
            const SitemapOutcome plain = QuietRun(request);
            const double plainMs = MillisecondsSince(start);

            fs::remove(root / "sitemap.xml");
            fs::remove(root / "robots.txt");
            fs::remove(dated.Dates);
            start = std::chrono::steady_clock::now();
            const SitemapOutcome withDates = QuietRun(dated);
            const double datedMs = MillisecondsSince(start);

            // A tenth of the pages with noindex, a fiftieth canonical
            // elsewhere.
            const std::size_t expected = Pages - Pages / 10 - Pages / 50;
            if (plain.Listed != expected || withDates.Listed != expected)
                throw std::runtime_error("the sitemap listed " + std::to_string(plain.Listed) + " and "
                                         + std::to_string(withDates.Listed) + " pages, not "
                                         + std::to_string(expected));
            ListedSeen = plain.Listed;
            ParseMs.push_back(parseMs);
            PlainMs.push_back(plainMs);
            DatedMs.push_back(datedMs);
            state.SetIterationTime(plainMs / 1000);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["sitemap_ms"] = Median(PlainMs);
    state.counters["dated_ms"] = Median(DatedMs);
    state.counters["parse_ms"] = Median(ParseMs);
    state.counters["ratio"] = Median(PlainMs) / Median(ParseMs);
}

struct MemorySample {
    int Pages = 0;
    std::size_t PageBytes = 0;
    long PeakKiB = 0;
    std::size_t HeldBytes = 0; // the files the run writes, and each page's path
};
std::vector<MemorySample> Memory;

void RunMemory(benchmark::State& state)
{
    try {
        for (auto _ : state) {
            Memory.clear();
            for (const auto& [pages, pageBytes] : {std::pair{2000, std::size_t{2048}},
                                                   std::pair{Pages, std::size_t{2048}}, std::pair{Pages, PageBytes}}) {
                const fs::path root = WorkDir / "memory-site";
                WriteSite(root, pages, pageBytes);
                const fs::path dates = WorkDir / "memory-dates.json";
                fs::remove(dates);
                // The second run is measured: it reads the dates and the
                // sitemap that the first wrote, and compares.
                PeakMemoryRun run;
                for (int time = 0; time < 2; ++time) {
                    run = RunMeasuringPeakMemory(
                        {COMPOSE_PROGRAM, "sitemap", root.string(), "--base-url", BaseUrl, "--dates", dates.string()},
                        WorkDir / "peak-memory");
                    if (run.Result.ExitStatus != 0)
                        throw std::runtime_error("the sitemap run ended with status "
                                                 + std::to_string(run.Result.ExitStatus) + ": " + run.Result.Err);
                }
                MemorySample sample;
                sample.Pages = pages;
                sample.PageBytes = pageBytes;
                sample.PeakKiB = run.PeakResidentKiB;
                sample.HeldBytes = fs::file_size(root / "sitemap.xml") + fs::file_size(dates);
                for (int number = 1; number <= pages; ++number)
                    sample.HeldBytes += PagePath(number).size();
                Memory.push_back(sample);
            }
            fs::remove_all(WorkDir / "memory-site");
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

BENCHMARK(SitemapBesideParsing)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [] {
        std::cout << "\nThe sitemap of a site of " << Pages << " pages of about " << PageBytes / 1024 << " KB ("
                  << ListedSeen << " listed), read from their files, beside parsing their heads in memory, in one "
                  << "process:\n";
        PrintRatio(std::cout, "  elapsed", PlainMs, ParseMs, "parsing the heads", "ms", RatioLimit);
        PrintRatio(std::cout, "  elapsed with --dates (each page's text read too)", DatedMs, ParseMs,
                   "parsing the heads", "ms");
        if (Memory.size() == 3) {
            const double growthKiB = static_cast<double>(Memory[1].PeakKiB - Memory[0].PeakKiB);
            const double heldKiB = static_cast<double>(Memory[1].HeldBytes - Memory[0].HeldBytes) / 1024;
            std::cout << std::fixed << std::setprecision(1) << "a second run of the sitemap with --dates: peak "
                      << Memory[0].PeakKiB << " KiB for " << Memory[0].Pages << " pages of 2 KB, " << Memory[1].PeakKiB
                      << " KiB for " << Memory[1].Pages << " pages: " << growthKiB << " KiB more, beside " << heldKiB
                      << " KiB more of sitemap.xml, the dates file and the pages' paths; " << Memory[2].PeakKiB
                      << " KiB for " << Memory[2].Pages << " pages of " << Memory[2].PageBytes / 1024 << " KB\n";
        }
        fs::remove_all(WorkDir);
    });
}
