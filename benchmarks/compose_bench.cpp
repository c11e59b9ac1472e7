// metatag-compose on a whole site: 10,000 pages of typical fields, from the
// start of the process until every page's file is written, beside a
// baseline that only writes the same bytes to the same files (the bytes
// made ready beforehand, in this process). Each side starts from an empty
// output folder; the two alternate.
//
// After the table it prints the medians, the ratio and whether it is within
// the target of 2 times the baseline. Beside the elapsed time it gives the
// processor time (user and system) each side used: less disturbed by other
// load on the machine.
//
// Usage: compose_bench
#include "support/medians.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double RatioLimit = 2.0;
constexpr int Pages = 10000;
constexpr int Rounds = 10; // measured runs of each side

const fs::path WorkDir = BENCH_WORK_DIR;
const fs::path SiteFile = WorkDir / "site.json";
const fs::path OutDir = WorkDir / "heads";

struct Page {
    std::string Name;
    std::string Json;  // the page's object
    std::string Block; // the block the program is to write for it
};

// Typical fields: title, description, keywords, four optional tags and a
// javascript redirect, each page with texts of its own.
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
        + R"(", "keywords": ")" + keywords
        + R"(", "revisit": "15 days", "robots": "INDEX,FOLLOW", "author": "Web Team",)"
          R"( "copyright": "2024 Wooden Toy Workshop", "redirect": {"type": "javascript", "url": ")"
        + url + R"(", "seconds": "5"}})";
    page.Block = "<head>\r\n<title>" + title + "</title>\r\n" + "<meta name=\"revisit-after\" content=\"15 days\">\r\n"
        + "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n" + "<meta name=\"description\" content=\"" + description
        + "\">\r\n" + "<meta name=\"keywords\" content=\"" + keywords + "\">\r\n"
        + "<meta name=\"author\" content=\"Web Team\">\r\n"
        + "<meta name=\"copyright\" content=\"2024 Wooden Toy Workshop\">\r\n"
        + "<script language=\"javascript\">\r\nsetTimeout(\"location.href=('" + url + "')\", \"5000\");\r\n"
        + "</script>\r\n</head>";
    return page;
}

std::vector<Page> MakeSite()
{
    std::vector<Page> site;
    for (int number = 1; number <= Pages; ++number)
        site.push_back(TypicalPage(number));
    fs::create_directories(WorkDir);
    std::ofstream out(SiteFile, std::ios::binary);
    out << "[\n";
    for (const Page& page : site)
        out << page.Json << (&page == &site.back() ? "\n" : ",\n");
    out << "]\n";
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

Sample RunProgram()
{
    EmptyOutDir();
    const std::string command =
        std::string("'") + COMPOSE_PROGRAM + "' --out-dir '" + OutDir.string() + "' '" + SiteFile.string() + "'";
    const Stopwatch stopwatch(RUSAGE_CHILDREN);
    const int status = std::system(command.c_str());
    const Sample sample = stopwatch.read();
    if (status != 0)
        throw std::runtime_error("metatag-compose failed: " + command);
    return sample;
}

Sample RunBaseline(const std::vector<Page>& site)
{
    EmptyOutDir();
    const Stopwatch stopwatch(RUSAGE_SELF);
    for (const Page& page : site)
        std::ofstream(HeadFile(page), std::ios::binary)
            .write(page.Block.data(), static_cast<std::streamsize>(page.Block.size()));
    return stopwatch.read();
}

// The baseline is only honest if it writes exactly what the program writes.
void CheckProgramWroteTheBaselinesBytes(const std::vector<Page>& site)
{
    for (const Page& page : site) {
        std::ifstream in(HeadFile(page), std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), {}) != page.Block)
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
        const std::vector<Page> site = MakeSite();
        RunProgram(); // warm-up: fills the file cache, and checks the bytes
        CheckProgramWroteTheBaselinesBytes(site);
        RunBaseline(site);
        bool programFirst = true;
        for (auto _ : state) {
            if (programFirst) {
                Program.add(RunProgram());
                Baseline.add(RunBaseline(site));
            } else {
                Baseline.add(RunBaseline(site));
                Program.add(RunProgram());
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

} // namespace

BENCHMARK(Site)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::cout << "\nA site of " << Pages << " pages, from the start of metatag-compose to every file written:\n";
    PrintRatio(std::cout, "  elapsed", Program.ElapsedMs, Baseline.ElapsedMs,
               "writing the same bytes to the same files", "ms", RatioLimit);
    PrintRatio(std::cout, "  processor time", Program.CpuMs, Baseline.CpuMs, "writing the same bytes to the same files",
               "ms");
    return 0;
}
