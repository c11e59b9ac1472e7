// metatag-compose on a whole site: 10,000 pages of typical fields and social
// tags (a canonical URL, Open Graph properties and an X card, partly from the
// site's defaults), from the
// start of the process until every page's file is written and on disk,
// beside a baseline that only writes the same bytes to the same files (the
// bytes made ready beforehand, in this process) and makes them durable the
// same way, with one syncfs of the folder's file system. Each side starts
// from an empty output folder; the two alternate. Every run of the program
// must succeed and write exactly the baseline's bytes, or the benchmark
// fails.
//
// After the table it prints the medians, the ratio and whether it is within
// the target of 2 times the baseline. Beside the elapsed time it gives the
// processor time (user and system) each side used: less disturbed by other
// load on the machine. A second benchmark gives the elapsed time and peak
// memory of one run over a site of 100,000 pages, run through GNU time.
//
// Usage: compose_bench
#include "support/abortnotingreporter.h"
#include "support/childprocess.h"
#include "support/files.h"
#include "support/medians.h"
#include "support/peakmemory.h"

#include <benchmark/benchmark.h>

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

constexpr double RatioLimit = 2.0;
constexpr int Pages = 10000;
constexpr int LargePages = 100000;
constexpr int Rounds = 10; // measured runs of each side

const fs::path WorkDir = BENCH_WORK_DIR;
const fs::path SiteFile = WorkDir / "site.json";
const fs::path LargeSiteFile = WorkDir / "large-site.json";
const fs::path OutDir = WorkDir / "heads";

struct Page {
    std::string Name;
    std::string Json;  // the page's object
    std::string Block; // the block the program is to write for it
};

// The site's defaults that every page takes.
constexpr const char* SiteDefaults = R"({"siteName": "Wooden Toy Workshop", "locale": "en_GB",)"
                                     R"( "twitter": "@woodentoys", "image": "/img/card.jpg"})";

// Typical fields: title, description, keywords, four optional tags and a
// javascript redirect, each page with texts of its own; and its URL, with the
// social tags of the site's defaults.
Page TypicalPage(int number)
{
    const std::string n = std::to_string(number);
    const std::string title = "Wooden Toys, page " + n;
    const std::string description =
        "Wooden toys made by hand in our workshop, for children of all ages. Page " + n + ".";
    const std::string keywords = "wooden toys, hand-made toys, puzzles, gifts, page " + n;
    const std::string url = "https://www.example.com/shop/page" + n + ".html";

    Page page;
    page.Name = "page" + n;
    page.Json = R"({"name": ")" + page.Name + R"(", "title": ")" + title + R"(", "description": ")" + description
        + R"(", "keywords": ")" + keywords + R"(", "url": ")" + url
        + R"(", "revisit": "15 days", "robots": "INDEX,FOLLOW", "author": "Web Team",)"
          R"( "copyright": "2024 Wooden Toy Workshop", "redirect": {"type": "javascript", "url": ")"
        + url + R"(", "seconds": "5"}})";
    page.Block = "<head>\r\n<title>" + title + "</title>\r\n" + "<meta name=\"revisit-after\" content=\"15 days\">\r\n"
        + "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n" + "<meta name=\"description\" content=\"" + description
        + "\">\r\n" + "<meta name=\"keywords\" content=\"" + keywords + "\">\r\n"
        + "<meta name=\"author\" content=\"Web Team\">\r\n"
        + "<meta name=\"copyright\" content=\"2024 Wooden Toy Workshop\">\r\n"
        + "<script language=\"javascript\">\r\nsetTimeout(\"location.href=('" + url + "')\", \"5000\");\r\n"
        + "</script>\r\n" + "<link rel=\"canonical\" href=\"" + url + "\">\r\n"
        + "<meta property=\"og:title\" content=\"" + title + "\">\r\n" + "<meta property=\"og:description\" content=\""
        + description + "\">\r\n" + "<meta property=\"og:type\" content=\"website\">\r\n"
        + "<meta property=\"og:url\" content=\"" + url + "\">\r\n"
        + "<meta property=\"og:image\" content=\"https://www.example.com/img/card.jpg\">\r\n"
        + "<meta property=\"og:site_name\" content=\"Wooden Toy Workshop\">\r\n"
        + "<meta property=\"og:locale\" content=\"en_GB\">\r\n"
        + "<meta name=\"twitter:card\" content=\"summary_large_image\">\r\n"
        + "<meta name=\"twitter:site\" content=\"@woodentoys\">\r\n</head>";
    return page;
}

std::vector<Page> MakeSite(int pages, const fs::path& file)
{
    std::vector<Page> site;
    for (int number = 1; number <= pages; ++number)
        site.push_back(TypicalPage(number));
    fs::create_directories(WorkDir);
    std::ofstream out(file, std::ios::binary);
    out << "{\"defaults\": " << SiteDefaults << ",\n\"pages\": [\n";
    for (const Page& page : site)
        out << page.Json << (&page == &site.back() ? "\n" : ",\n");
    out << "]}\n";
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return site;
}

fs::path HeadFile(const Page& page)
{
    return OutDir / (page.Name + ".head.html");
}

void EmptyOutDir()
{
    fs::remove_all(OutDir);
    fs::create_directories(OutDir);
}

struct Sample {
    double ElapsedMs;
    double CpuMs;
};

// Elapsed and processor time of this process (`who` RUSAGE_SELF) or of its
// finished children (RUSAGE_CHILDREN).
class Stopwatch {
public:
    explicit Stopwatch(int who)
        : m_who(who)
        , m_start(std::chrono::steady_clock::now())
        , m_startCpuMs(CpuMs(who))
    {
    }

    Sample read() const
    {
        return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count(),
                CpuMs(m_who) - m_startCpuMs};
    }

private:
    static double CpuMs(int who)
    {
        rusage usage{};
        getrusage(who, &usage);
        const auto ms = [](const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    }

    int m_who;
    std::chrono::steady_clock::time_point m_start;
    double m_startCpuMs;
};

void CheckSucceeded(const ProcessResult& result)
{
    if (result.ExitStatus != 0)
        throw std::runtime_error("metatag-compose failed (status " + std::to_string(result.ExitStatus) + ", signal "
                                 + std::to_string(result.TermSignal) + "): " + result.Err);
}

std::vector<std::string> ProgramArguments(const fs::path& siteFile)
{
    return {COMPOSE_PROGRAM, "export", OutDir.string(), siteFile.string()};
}

Sample RunProgram()
{
    EmptyOutDir();
    const Stopwatch stopwatch(RUSAGE_CHILDREN);
    const ProcessResult result = RunProcess(ProgramArguments(SiteFile));
    const Sample sample = stopwatch.read();
    CheckSucceeded(result);
    return sample;
}

struct MeasuredRun {
    Sample Time;
    long PeakResidentKiB;
};

// Through GNU time, for the peak memory: its start is in the time too.
MeasuredRun RunProgramMeasuringPeakMemory(const fs::path& siteFile)
{
    EmptyOutDir();
    const Stopwatch stopwatch(RUSAGE_CHILDREN);
    const PeakMemoryRun run = RunMeasuringPeakMemory(ProgramArguments(siteFile), WorkDir / "peak-memory");
    const Sample sample = stopwatch.read();
    CheckSucceeded(run.Result);
    return {sample, run.PeakResidentKiB};
}

// The same bytes to the same files, then on disk with the folder's entries.
Sample RunBaseline(const std::vector<Page>& site)
{
    EmptyOutDir();
    const Stopwatch stopwatch(RUSAGE_SELF);
    for (const Page& page : site)
        WriteWhole(HeadFile(page), page.Block);
    SyncFileSystem(OutDir);
    return stopwatch.read();
}

// The baseline is only honest if it writes exactly what the program writes.
void CheckProgramWroteTheBaselinesBytes(const std::vector<Page>& site)
{
    const auto files = std::distance(fs::directory_iterator(OutDir), fs::directory_iterator());
    if (files != static_cast<std::ptrdiff_t>(site.size()))
        throw std::runtime_error("metatag-compose left " + std::to_string(files) + " entries in the folder, not "
                                 + std::to_string(site.size()));
    for (const Page& page : site) {
        if (ReadWhole(HeadFile(page)) != page.Block)
            throw std::runtime_error("metatag-compose wrote other bytes than the baseline for " + page.Name);
    }
}

struct Samples {
    std::vector<double> ElapsedMs;
    std::vector<double> CpuMs;

    void add(const Sample& sample)
    {
        ElapsedMs.push_back(sample.ElapsedMs);
        CpuMs.push_back(sample.CpuMs);
    }
};
Samples Program;
Samples Baseline;

void Site(benchmark::State& state)
{
    try {
        const std::vector<Page> site = MakeSite(Pages, SiteFile);
        RunProgram(); // warm-up: fills the file cache
        CheckProgramWroteTheBaselinesBytes(site);
        RunBaseline(site);
        bool programFirst = true;
        for (auto _ : state) {
            if (programFirst) {
                Program.add(RunProgram());
                CheckProgramWroteTheBaselinesBytes(site);
                Baseline.add(RunBaseline(site));
            } else {
                Baseline.add(RunBaseline(site));
                Program.add(RunProgram());
                CheckProgramWroteTheBaselinesBytes(site);
            }
            programFirst = !programFirst;
            state.SetIterationTime(Program.ElapsedMs.back() / 1000);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["program_ms"] = Median(Program.ElapsedMs);
    state.counters["baseline_ms"] = Median(Baseline.ElapsedMs);
    state.counters["ratio"] = Median(Program.ElapsedMs) / Median(Baseline.ElapsedMs);
}

// A site of 100,000 pages: the time and peak memory of one run.
std::vector<double> LargeElapsedMs;
std::vector<double> LargePeakMiB;

void LargeSite(benchmark::State& state)
{
    try {
        const std::vector<Page> site = MakeSite(LargePages, LargeSiteFile);
        for (auto _ : state) {
            const MeasuredRun run = RunProgramMeasuringPeakMemory(LargeSiteFile);
            CheckProgramWroteTheBaselinesBytes(site);
            LargeElapsedMs.push_back(run.Time.ElapsedMs);
            LargePeakMiB.push_back(static_cast<double>(run.PeakResidentKiB) / 1024);
            state.SetIterationTime(run.Time.ElapsedMs / 1000);
        }
        fs::remove(LargeSiteFile);
        fs::remove_all(OutDir);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["peak_MiB"] = Median(LargePeakMiB);
}

} // namespace

BENCHMARK(Site)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargeSite)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [] {
        std::cout << "\nA site of " << Pages << " pages, from the start of metatag-compose to every file on disk:\n";
        PrintRatio(std::cout, "  elapsed", Program.ElapsedMs, Baseline.ElapsedMs,
                   "writing the same bytes to the same files, synced", "ms", RatioLimit);
        PrintRatio(std::cout, "  processor time", Program.CpuMs, Baseline.CpuMs,
                   "writing the same bytes to the same files, synced", "ms");
        if (!LargeElapsedMs.empty())
            std::cout << "A site of " << LargePages << " pages: " << std::fixed << std::setprecision(0)
                      << Median(LargeElapsedMs) << " ms, peak memory " << Median(LargePeakMiB) << " MiB (medians of "
                      << LargeElapsedMs.size() << ")\n";
    });
}
