// extract over a site of 10,000 pages of about 30 KB each, in process, beside
// merely parsing the same pages' heads in the same process: every page read
// from its file, its head told in keys, then composed and merged as apply
// would to see that the site file leaves it as it is, against the parser
// alone.
//
// Usage: extract_bench
#include "support/abortnotingreporter.h"
#include "support/elapsed.h"
#include "support/files.h"
#include "support/medians.h"
#include "support/pagebody.h"

#include "compose/extract/extractrun.h"
#include "compose/html/headparse.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds a site on disk once, then in each of five rounds times two passes over it: parsing the
// heads of the page texts held in memory, and extracting the whole site from its files. The two
// times of a round go into a pair of namespace-scope vectors, from which the benchmark's counters
// and the closing ratio in main are both worked out. A round counts only if both passes handled
// every page; otherwise an exception ends the benchmark with an error.
constexpr double RatioLimit = 1.5;
constexpr int Pages = 10000;
constexpr std::size_t PageBytes = 30 * 1024;
constexpr int BodyKinds = 16;
const std::string BaseUrl = "https://toys.example/";

const fs::path WorkDir = BENCH_WORK_DIR;

std::string PagePath(int number)
{
    return "shop/page" + std::to_string(number) + ".html";
}

// A head with the tags a site made by the tool has, written as another
// generator writes them: the site file holds every page.
std::string Head(int number)
{
    const std::string n = std::to_string(number);
    const std::string url = BaseUrl + PagePath(number);
    return "<!DOCTYPE html>\n<html lang=\"en\">\n  <head>\n    <meta charset=\"utf-8\">\n"
           "    <title>Wooden toys &amp; puzzles, page "
        + n
        + "</title>\n    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          "    <meta name=description content='Wooden toys made by hand in Devon, collection "
        + n + ".'>\n    <link rel=\"canonical\" href=\"" + url
        + "\">\n    <link rel=\"stylesheet\" href=\"/style.css\">\n"
          "    <meta property=\"og:title\" content=\"Wooden toys &amp; puzzles, page "
        + n + "\">\n    <meta property=\"og:description\" content=\"Wooden toys made by hand in Devon, collection " + n
        + ".\">\n    <meta property=\"og:type\" content=\"website\">\n    <meta property=\"og:url\" content=\"" + url
        + "\">\n    <meta property=\"og:image\" content=\"https://cdn.toys.example/toy" + n
        + ".jpg\">\n    <meta property=\"og:site_name\" content=\"Wooden Toys\">\n"
          "    <meta name=\"twitter:card\" content=\"summary_large_image\">\n  </head>\n";
}

// Returns the texts as well as writing them, so that the parsing pass needs no file reads. At
// about 30 KB each, the 10,000 pages keep roughly 300 MB in memory while both passes are timed.
std::vector<std::string> WriteSite(const fs::path& root)
{
    // Pages left by an earlier run would otherwise still lie in the folder and could upset the
    // exact page count checked after each extract.
    fs::remove_all(root);
    fs::create_directories(root / "shop");
    std::vector<std::string> bodies;
    // The body size allows for the head of page 0. The number stands seven times in a head, so
    // that of page 10000 is 28 bytes longer: page sizes vary slightly.
    for (int kind = 0; kind < BodyKinds; ++kind)
        bodies.push_back(PageBody(kind, PageBytes - Head(0).size()));
    std::vector<std::string> written;
    for (int number = 1; number <= Pages; ++number) {
        // Bodies are taken in turn: page 1 gets body 1, page 16 body 0, page 17 body 1 again.
        written.push_back(Head(number) + bodies[number % BodyKinds]);
        WriteWhole(root / PagePath(number), written.back());
    }
    return written;
}

// One entry per completed round, in milliseconds. They outlive the benchmark function because the
// lambda in main, which captures nothing, reads them too.
std::vector<double> ExtractMs, ParseMs;

void ExtractBesideParsing(benchmark::State& state)
{
    try {
        const fs::path root = WorkDir / "site";
        const std::vector<std::string> pages = WriteSite(root);
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            // Counting in the callback shows that it was really called for the pages, and gives
            // the loop a result that is used.
            std::size_t parsed = 0;
            for (const std::string& page : pages)
                VisitParsedHead(page, [&parsed](const ParsedHead&) { ++parsed; });
            const double parseMs = MillisecondsSince(start);
            if (parsed != Pages)
                throw std::runtime_error("not every head was parsed");

            start = std::chrono::steady_clock::now();
            const ExtractResult result = ExtractSite({root, std::nullopt});
            const double extractMs = MillisecondsSince(start);
            // LeftOut[0] is read only when the list has an entry; with a wrong page count alone
            // the message ends after the number left out.
            if (result.Pages != Pages || !result.LeftOut.empty())
                throw std::runtime_error("extract took " + std::to_string(result.Pages) + " pages and left out "
                                         + std::to_string(result.LeftOut.size())
                                         + (result.LeftOut.empty()
                                                ? ""
                                                : ", first " + result.LeftOut[0].File + ": " + result.LeftOut[0].Why));
            // Both times are stored only after both checks, so a failed round adds neither and the
            // vectors stay the same length.
            ParseMs.push_back(parseMs);
            ExtractMs.push_back(extractMs);
            // Manual time is given in seconds, and covers the extract alone: 450 ms is passed as
            // 0.45.
            state.SetIterationTime(extractMs / 1000);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        // Leaves before the counters, since a failure in the first round means there are no
        // samples to take a median of.
        return;
    }
    state.counters["extract_ms"] = Median(ExtractMs);
    state.counters["parse_ms"] = Median(ParseMs);
    state.counters["ratio"] = Median(ExtractMs) / Median(ParseMs);
}

} // namespace

BENCHMARK(ExtractBesideParsing)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [] {
        std::cout << "\nextract over a site of " << Pages << " pages of about " << PageBytes / 1024
                  << " KB, read from their files, beside parsing their heads in memory, in one process:\n";
        PrintRatio(std::cout, "  elapsed", ExtractMs, ParseMs, "parsing the heads", "ms", RatioLimit);
    });
}
