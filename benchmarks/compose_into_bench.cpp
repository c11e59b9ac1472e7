// metatag-compose apply on a site of 10,000 pages of about 30 KB each,
// from the start of the process until every changed page is replaced and on
// disk, beside a baseline that copies the same pages the same durable way:
// reads each page, writes the new bytes (made ready beforehand) into a
// staging folder, one syncfs, then renames each into place. Before each run
// the pages are put back as they were; every run of the program must succeed
// and leave exactly the expected pages, or the benchmark fails.
//
// It also gives the parser's share: the time HTML parsing of all pages takes
// in this process, beside the program's elapsed and processor time. A second
// benchmark runs apply --page on one page of 5 MB.
//
// Usage: compose_into_bench
#include "support/abortnotingreporter.h"
#include "support/childprocess.h"
#include "support/elapsed.h"
#include "support/files.h"
#include "support/medians.h"

#include "compose/html/headmerge.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double RatioLimit = 2.5;
constexpr int Pages = 10000;
constexpr std::size_t PageBytes = 30 * 1024;
constexpr int Rounds = 5;

const fs::path WorkDir = BENCH_WORK_DIR;
const fs::path Root = WorkDir / "site";
// Lies beside the site's folder, not in it, so it is never among the pages.
const fs::path SiteFile = WorkDir / "site.json";
// Inside the site's folder, so that staged files and pages share a file system: rename cannot move
// a file from one to another.
const fs::path Staging = Root / ".bench-staging";

// One page in its two states. Before and After differ only in the tags between the fixed top and
// the rest of the head.
struct Page {
    std::string File;
    std::string Before;
    std::string After; // written by hand, not by the program's code
};

// A page as a web author keeps it: a head with its own title
// and meta tags, then the body.
Page MakePage(int number, std::size_t bodyBytes)
{
    const std::string n = std::to_string(number);
    const std::string top = "<!DOCTYPE html>\n<html lang=\"en\">\n  <head>\n    <meta charset=\"utf-8\">\n"
                            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    const std::string rest = "    <link rel=\"stylesheet\" href=\"/css/site.css\">\n"
                             "    <script src=\"/js/menu.js\" defer></script>\n  </head>\n";
    const std::string oldTags = "    <title>Old title " + n + "</title>\n"
        + "    <meta name=\"description\" content=\"An old description of page " + n + "\">\n"
        + "    <meta name=\"keywords\" content=\"old, words\">\n";
    // Each old tag takes its new value where it stands; the new ones come
    // after the last of them.
    const std::string newTags = "    <title>Wooden Toys, page " + n + "</title>\n"
        + "    <meta name=\"description\" content=\"Wooden toys made by hand, page " + n + ".\">\n"
        + "    <meta name=\"keywords\" content=\"wooden toys, puzzles, page " + n + "\">\n"
        + "    <meta name=\"robots\" content=\"INDEX,FOLLOW\">\n" + "    <meta name=\"author\" content=\"Web Team\">\n";
    std::string body = "  <body>\n    <nav><a href=\"/\">Home</a> <a href=\"/shop/\">Shop</a></nav>\n    <main>\n";
    while (body.size() < bodyBytes)
        body += "      <p>Our <em>hand-made</em> toys are cut from beech and maple, sanded smooth and finished "
                "with <a href=\"/oil.html\">plant oil</a> &amp; wax.</p>\n";
    body += "    </main>\n  </body>\n</html>\n";

    Page page;
    page.File = "shop/page" + n + ".html";
    page.Before = top + oldTags + rest + body;
    page.After = top + newTags + rest + body;
    return page;
}

// The texts must agree with newTags in MakePage, or CheckPages fails. The given key has to stay
// first, because LargePage cuts it off up to the first comma. Values go in unescaped, so they may
// hold no quotes or backslashes.
std::string PageJson(int number, const std::string& key, const std::string& file)
{
    const std::string n = std::to_string(number);
    return R"({")" + key + R"(": ")" + file + R"(", "title": "Wooden Toys, page )" + n
        + R"(", "robots": "INDEX,FOLLOW", "description": "Wooden toys made by hand, page )" + n
        + R"(.", "keywords": "wooden toys, puzzles, page )" + n + R"(", "author": "Web Team"})";
}

// Starts the work folder afresh and writes only the JSON; the pages themselves come from PutBack.
// The list is handed back so that LargePage can pass a temporary and keep the result.
std::vector<Page> MakeSite(const std::vector<Page>& pages)
{
    fs::remove_all(WorkDir);
    fs::create_directories(Root / "shop");
    std::ofstream out(SiteFile, std::ios::binary);
    out << "[\n";
    // Page numbers start at 1, so pages[0] must be the page made with number 1. The last object
    // gets no comma, as JSON allows none there.
    for (std::size_t index = 0; index < pages.size(); ++index)
        out << PageJson(static_cast<int>(index + 1), "file", pages[index].File)
            << (index + 1 == pages.size() ? "\n" : ",\n");
    out << "]\n";
    // Closed before the test, so that an error in writing out the last buffered bytes is noticed
    // as well.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + SiteFile.string());
    return pages;
}

void PutBack(const std::vector<Page>& pages)
{
    fs::remove_all(Staging);
    for (const Page& page : pages)
        WriteWhole(Root / page.File, page.Before);
    // Without this, the restored pages could still be waiting in memory, and the next timed run
    // would pay for writing them to disk.
    SyncFileSystem(Root);
}

// Used after the program and after the baseline, so both are held to the same bytes. It runs
// outside the timed stretches.
void CheckPages(const std::vector<Page>& pages)
{
    for (const Page& page : pages)
        if (ReadWhole(Root / page.File) != page.After)
            throw std::runtime_error("metatag-compose left other bytes than expected in " + page.File);
    if (fs::exists(Staging))
        throw std::runtime_error("a staging folder is left");
}

struct Sample {
    double ElapsedMs;
    double CpuMs;
};

// A running total over the finished children that have been waited for, so one run's use is the
// difference of two readings. A time of 1 s and 500,000 µs gives 1000 + 500 = 1500 ms.
double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

Sample RunProgram(const std::vector<std::string>& arguments)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ChildrenCpuMs();
    const ProcessResult result = RunProcess(arguments);
    const Sample sample{MillisecondsSince(start), ChildrenCpuMs() - cpu};
    if (result.ExitStatus != 0)
        throw std::runtime_error("metatag-compose failed (status " + std::to_string(result.ExitStatus) + ", signal "
                                 + std::to_string(result.TermSignal) + "): " + result.Err);
    return sample;
}

// Copying: read each page, write its new bytes into a staging folder, make
// them durable, rename each into place, sync the folders' entries.
double RunBaseline(const std::vector<Page>& pages)
{
    const auto start = std::chrono::steady_clock::now();
    fs::create_directory(Staging);
    std::size_t read = 0;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        read += ReadWhole(Root / pages[index].File).size();
        WriteWhole(Staging / std::to_string(index), pages[index].After);
    }
    SyncFileSystem(Root);
    for (std::size_t index = 0; index < pages.size(); ++index)
        if (::rename((Staging / std::to_string(index)).c_str(), (Root / pages[index].File).c_str()) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot rename");
    fs::remove(Staging);
    SyncFileSystem(Root);
    benchmark::DoNotOptimize(read);
    return MillisecondsSince(start);
}

// The time the HTML parser takes over every page, whole, in this process.
double ParseMs(const std::vector<Page>& pages)
{
    const auto start = std::chrono::steady_clock::now();
    for (const Page& page : pages) {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.Before.data(), page.Before.size());
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    return MillisecondsSince(start);
}

// The time of the merge itself (parsing included), in this process.
double MergeMs(const std::vector<Page>& pages, const std::string& block)
{
    const auto start = std::chrono::steady_clock::now();
    for (const Page& page : pages)
        benchmark::DoNotOptimize(MergeHead(page.Before, block));
    return MillisecondsSince(start);
}

// Filled by the benchmarks and read again by main's report.
std::vector<double> ProgramMs, ProgramCpuMs, BaselineMs, ParserMs, MergerMs;
std::vector<double> LargeProgramMs, LargeBaselineMs, LargeMergeMs, LargeParseMs;

// Holds the tags of page 1, so it matches the one page of LargePage exactly.
const std::string OneBlock = "<head>\r\n<title>Wooden Toys, page 1</title>\r\n"
                             "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n"
                             "<meta name=\"description\" content=\"Wooden toys made by hand, page 1.\">\r\n"
                             "<meta name=\"keywords\" content=\"wooden toys, puzzles, page 1\">\r\n"
                             "<meta name=\"author\" content=\"Web Team\">\r\n</head>";

void Site(benchmark::State& state)
{
    try {
        std::vector<Page> pages;
        for (int number = 1; number <= Pages; ++number)
            pages.push_back(MakePage(number, PageBytes - 600)); // its head is about 600 bytes
        MakeSite(pages);
        const std::vector<std::string> arguments{COMPOSE_PROGRAM, "apply", Root.string(), SiteFile.string()};
        PutBack(pages);
        RunProgram(arguments); // warm-up
        CheckPages(pages);
        for (auto _ : state) {
            PutBack(pages);
            const Sample program = RunProgram(arguments);
            CheckPages(pages);
            PutBack(pages);
            const double baseline = RunBaseline(pages);
            CheckPages(pages);
            ProgramMs.push_back(program.ElapsedMs);
            ProgramCpuMs.push_back(program.CpuMs);
            BaselineMs.push_back(baseline);
            ParserMs.push_back(ParseMs(pages));
            MergerMs.push_back(MergeMs(pages, OneBlock));
            state.SetIterationTime(program.ElapsedMs / 1000);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["program_ms"] = Median(ProgramMs);
    state.counters["baseline_ms"] = Median(BaselineMs);
    state.counters["ratio"] = Median(ProgramMs) / Median(BaselineMs);
}

void LargePage(benchmark::State& state)
{
    try {
        const std::vector<Page> pages = MakeSite({MakePage(1, 5 * 1024 * 1024)});
        const fs::path json = WorkDir / "page.json";
        // The site's page object, its "file" key dropped.
        std::string object = PageJson(1, "file", pages[0].File);
        object.erase(1, object.find(','));
        WriteWhole(json, object);
        const std::vector<std::string> arguments{COMPOSE_PROGRAM, "apply", "--page", (Root / pages[0].File).string(),
                                                 json.string()};
        for (auto _ : state) {
            PutBack(pages);
            const Sample program = RunProgram(arguments);
            CheckPages(pages);
            PutBack(pages);
            LargeBaselineMs.push_back(RunBaseline(pages));
            CheckPages(pages);
            LargeProgramMs.push_back(program.ElapsedMs);
            LargeMergeMs.push_back(MergeMs(pages, OneBlock));
            LargeParseMs.push_back(ParseMs(pages));
            state.SetIterationTime(program.ElapsedMs / 1000);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

BENCHMARK(Site)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargePage)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [] {
        std::cout << "\nA site of " << Pages << " pages of about " << PageBytes / 1024
                  << " KB, apply, to every page on disk:\n";
        PrintRatio(std::cout, "  elapsed", ProgramMs, BaselineMs, "copying the same pages, synced", "ms", RatioLimit);
        if (!ProgramMs.empty())
            std::cout << std::fixed << std::setprecision(1) << "  parser's share: parsing every page whole takes "
                      << Median(ParserMs) << " ms and the whole merge " << Median(MergerMs)
                      << " ms in one process, beside the program's " << Median(ProgramMs) << " ms elapsed, "
                      << Median(ProgramCpuMs) << " ms processor time\n";
        if (!LargeProgramMs.empty())
            std::cout << std::fixed << std::setprecision(1) << "One page of 5 MB, apply --page: program "
                      << Median(LargeProgramMs) << " ms, copying it " << Median(LargeBaselineMs) << " ms; merging "
                      << Median(LargeMergeMs) << " ms in process, parsing it whole " << Median(LargeParseMs) << " ms\n";
        fs::remove_all(WorkDir);
    });
}
