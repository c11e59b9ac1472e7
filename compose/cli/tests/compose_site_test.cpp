// metatag-compose's promise for a site's folder, tested with the faults a
// real machine has: exit 2 leaves the folder exactly as it was (every entry
// with the same bytes, mode and owner, nothing added), exit 0 or 1 means
// every page is in place, and a crash leaves each page wholly old or new.
#include "compose/testsupport/pausedrun.h"
#include "compose/testsupport/tmpfsmount.h"
#include "compose/testsupport/workdir.h"
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::string_view StagingPrefix = ".metatag-compose-";

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& text, unsigned mode = 0644)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    ASSERT_TRUE(out) << path;
    fs::permissions(path, fs::perms(mode));
}

// Every entry below `dir`, hidden ones too, with its type, permission bits,
// owner and bytes: what "exactly as it was" compares. Links are not followed.
void AddSnapshot(const fs::path& dir, const fs::path& top, std::map<std::string, std::string>& entries)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        struct stat status {};
        EXPECT_EQ(::lstat(entry.path().c_str(), &status), 0) << entry.path();
        std::string state = "mode " + std::to_string(status.st_mode) + " owner " + std::to_string(status.st_uid) + ':'
            + std::to_string(status.st_gid);
        if (S_ISREG(status.st_mode))
            state += " bytes " + Contents(entry.path());
        if (S_ISLNK(status.st_mode))
            state += " to " + fs::read_symlink(entry.path()).string();
        entries.emplace(entry.path().string().substr(top.string().size() + 1), state);
        if (S_ISDIR(status.st_mode) && (status.st_mode & S_IXUSR))
            AddSnapshot(entry.path(), top, entries);
    }
}

std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> entries;
    struct stat status {};
    if (::lstat(dir.c_str(), &status) == 0)
        AddSnapshot(dir, dir, entries);
    return entries;
}

std::vector<std::string> StagingFolders(const fs::path& dir)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(StagingPrefix))
            found.push_back(entry.path().filename().string());
    return found;
}

std::string Block(const std::string& title)
{
    return "<head>\r\n<title>" + title + "</title>\r\n</head>";
}

// A site of pages "page1" ... "pageN", each titled `prefix` and its number.
std::string SiteJson(int pages, const std::string& prefix, int firstPage = 1)
{
    std::string json = "[";
    for (int page = firstPage; page < firstPage + pages; ++page)
        json += std::string(page == firstPage ? "" : ",\n") + R"({"name": "page)" + std::to_string(page)
            + R"(", "title": ")" + prefix + std::to_string(page) + R"("})";
    return json + "]";
}

bool IsOneLine(const std::string& text)
{
    return !text.empty() && text.find('\n') == text.size() - 1;
}

bool RequireAll()
{
    const char* requireAll = std::getenv("METATAG_TEST_REQUIRE_ALL");
    return requireAll != nullptr && std::string_view(requireAll) == "1";
}

class SiteFolder : public testing::Test {
protected:
    const fs::path work = FreshWorkDir();
    const fs::path dir = work / "heads";

    ProcessResult Run(const std::vector<std::string>& arguments, std::vector<std::string> environment = {},
                      const char* program = COMPOSE_PROGRAM) const
    {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ProcessOptions options;
        options.Environment = std::move(environment);
        options.WorkingDirectory = work.string();
        return RunProcess(argv, options);
    }

    void WriteSite(const std::string& name, const std::string& json) const { WriteFile(work / name, json); }

    // Pages 1 to `count` of an older site, with the modes a web server
    // needs, one of them another user's where this test may give it one.
    void PutOldPages(const fs::path& folder, int count) const
    {
        static const unsigned modes[]{0644, 0600, 0640, 0604};
        for (int page = 1; page <= count; ++page)
            WriteFile(folder / ("page" + std::to_string(page) + ".head.html"), "old page " + std::to_string(page),
                      modes[(page - 1) % 4]);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown((folder / "page1.head.html").c_str(), 1234, 5678), 0);
        }
    }

    // What else a web author keeps in the folder: none of it may matter.
    void PutOtherEntries(const fs::path& folder) const
    {
        WriteFile(folder / "notes.txt", "mine", 0600);
        fs::create_directory(folder / "img");
        fs::create_symlink("loop", folder / "loop");
    }
};

// Fault injection: every file-system call of a forced 5-page run, failing
// in turn with each error a disk gives.

struct FaultScene {
    const char* Name;
    bool FolderExists;     // holding pages 1 to 3 and other entries; else not there, nor its parent
    std::size_t PageBytes; // more in each page's title: a site of megabytes is synced while it is written
    int Syncs;             // the run's syncfs calls: its data, its folder's entries, any in between
};

class FailingCalls : public SiteFolder, public testing::WithParamInterface<FaultScene> {};

TEST_P(FailingCalls, LeaveTheFolderAsItWasOrTheWholeSiteInPlace)
{
    const FaultScene scene = GetParam();
    const fs::path target = scene.FolderExists ? dir : work / "new" / "heads";
    const std::string outDir = fs::relative(target, work).string();
    const std::string prefix = "New " + std::string(scene.PageBytes, 'x') + ' ';
    WriteSite("site.json", SiteJson(5, prefix));
    const auto setUp = [&] {
        fs::remove_all(work / "new");
        fs::remove_all(dir);
        // What a run whose tidying failed left beside a folder it made:
        // gone, so that each call is counted from the same start.
        for (const std::string& staging : StagingFolders(work))
            fs::remove_all(work / staging);
        if (scene.FolderExists) {
            fs::create_directory(dir);
            PutOldPages(dir, 3);
            PutOtherEntries(dir);
        }
    };
    setUp();
    const auto before = Snapshot(work);

    const fs::path report = work.parent_path() / (work.filename().string() + ".fault");
    int faultsInjected = 0;
    for (const char* error : {"ENOSPC", "EIO", "EDQUOT", "ENAMETOOLONG"}) {
        int syncs = 0;
        const std::string cause = std::strerror(error == std::string_view("ENOSPC")       ? ENOSPC
                                                    : error == std::string_view("EIO")    ? EIO
                                                    : error == std::string_view("EDQUOT") ? EDQUOT
                                                                                          : ENAMETOOLONG);
        for (int call = 1;; ++call) {
            ASSERT_LT(call, 1000) << "the run never ran out of calls to fail";
            setUp();
            fs::remove(report);
            const ProcessResult result =
                Run({"export", "--force", outDir, "site.json"},
                    {"METATAG_FAULT=" + std::to_string(call) + ' ' + error, "METATAG_FAULT_REPORT=" + report.string()},
                    COMPOSE_FAULTS_PROGRAM);
            const std::string where = "call " + std::to_string(call) + " failing with " + error;
            if (!fs::exists(report)) {
                // Past the run's last call: the run as it is without faults.
                EXPECT_EQ(result.ExitStatus, 0) << where << ": " << result.Err;
                for (int page = 1; page <= 5; ++page)
                    EXPECT_EQ(Contents(target / ("page" + std::to_string(page) + ".head.html")),
                              Block(prefix + std::to_string(page)));
                break;
            }
            ++faultsInjected;
            const std::string failed = Contents(report);
            syncs += failed == "syncfs";
            if (result.ExitStatus == 0 && failed == "unlink") {
                // Tidying the staging folder once every page is in place:
                // the site is whole, and the next run removes what is left.
                for (int page = 1; page <= 5; ++page)
                    EXPECT_EQ(Contents(target / ("page" + std::to_string(page) + ".head.html")),
                              Block(prefix + std::to_string(page)))
                        << where;
                const ProcessResult next = Run({"export", "--force", outDir, "site.json"});
                EXPECT_EQ(next.ExitStatus, 0) << next.Err;
                EXPECT_EQ(StagingFolders(target), std::vector<std::string>{}) << where;
                continue;
            }
            EXPECT_EQ(result.ExitStatus, 2) << where << " (" << failed << "): " << result.Err;
            EXPECT_EQ(Snapshot(work), before) << where << " (" << failed << ")";
            EXPECT_TRUE(IsOneLine(result.Err)) << where << ": " << result.Err;
            EXPECT_EQ(result.Err.rfind("metatag-compose: ", 0), 0u) << result.Err;
            EXPECT_NE(result.Err.find(cause), std::string::npos) << where << ": " << result.Err;
            // A call for one page's file: the message names the page.
            if (std::set<std::string>{"write", "fchmod", "fchown", "close", "link", "rename"}.contains(failed)) {
                EXPECT_NE(result.Err.find(": page "), std::string::npos)
                    << where << " (" << failed << "): " << result.Err;
            }
            if (HasFailure())
                return; // one call's story is enough to read
        }
        EXPECT_EQ(syncs, scene.Syncs) << error;
    }
    fs::remove(report);
    // Opening, writing, syncing and renaming at least: the seam is in use.
    EXPECT_GE(faultsInjected, 4 * 20);
    RecordProperty("FaultsInjected", faultsInjected);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FailingCalls,
                         testing::Values(FaultScene{"IntoAFolderHoldingThreeOfThePages", true, 0, 2},
                                         FaultScene{"IntoAFolderNotThereYet", false, 0, 2},
                                         FaultScene{"ASiteOfFiveMegabytes", true, 1 << 20, 3}),
                         [](const testing::TestParamInfo<FaultScene>& info) { return std::string(info.param.Name); });

// A disk that dies part-way: every call from the Nth on fails, so a failed
// publish cannot be undone either. No page may be lost or cut: each is
// wholly old or wholly new, the message says which page could not be put
// back, and the files replaced are kept where no later run removes them.
TEST_F(SiteFolder, AFailureThatCannotBeUndoneSaysSoAndKeepsTheReplacedFiles)
{
    WriteSite("site.json", SiteJson(5, "New "));
    const auto page = [&](int number) { return dir / ("page" + std::to_string(number) + ".head.html"); };
    const fs::path report = work.parent_path() / (work.filename().string() + ".fault");
    int notUndone = 0;
    for (int call = 1;; ++call) {
        ASSERT_LT(call, 1000) << "the run never ran out of calls to fail";
        for (const fs::directory_entry& entry : fs::directory_iterator(work))
            if (entry.path().filename() != "site.json")
                fs::remove_all(entry.path());
        fs::create_directory(dir);
        PutOldPages(dir, 3);
        fs::remove(report);
        const ProcessResult result =
            Run({"export", "--force", "heads", "site.json"},
                {"METATAG_FAULT=" + std::to_string(call) + "+ EIO", "METATAG_FAULT_REPORT=" + report.string()},
                COMPOSE_FAULTS_PROGRAM);
        if (!fs::exists(report)) {
            EXPECT_EQ(result.ExitStatus, 0) << "call " << call << ": " << result.Err;
            break;
        }
        const std::string where = "calls from " + std::to_string(call) + " on failing (" + Contents(report) + ")";
        if (result.ExitStatus == 0)
            continue; // only the tidying after every page was in place failed
        EXPECT_EQ(result.ExitStatus, 2) << where;
        EXPECT_TRUE(IsOneLine(result.Err)) << where << ": " << result.Err;

        std::vector<int> replaced; // old pages that now hold the new page
        for (int number = 1; number <= 5; ++number) {
            const std::string old = number <= 3 ? "old page " + std::to_string(number) : "";
            const std::string now = fs::exists(page(number)) ? Contents(page(number)) : "";
            EXPECT_TRUE(now == old || now == Block("New " + std::to_string(number)))
                << where << ": page " << number << " holds \"" << now << '"';
            if (number <= 3 && now != old)
                replaced.push_back(number);
        }
        const std::size_t keptAt = result.Err.find("the files replaced are kept in \"");
        if (replaced.empty())
            continue;
        ++notUndone;
        EXPECT_NE(result.Err.find("could not be put back"), std::string::npos) << where << ": " << result.Err;
        ASSERT_NE(keptAt, std::string::npos) << where << ": " << result.Err;
        const std::size_t nameAt = keptAt + std::string_view("the files replaced are kept in \"").size();
        const fs::path kept = work / result.Err.substr(nameAt, result.Err.find('"', nameAt) - nameAt);
        EXPECT_TRUE(kept.filename().string().starts_with("metatag-compose-kept-")) << where << ": " << kept;
        std::multiset<std::string> keptBytes;
        for (const fs::directory_entry& entry : fs::directory_iterator(kept))
            keptBytes.insert(Contents(entry.path()));
        for (int number : replaced)
            EXPECT_TRUE(keptBytes.contains("old page " + std::to_string(number))) << where << ": page " << number;

        // A later run puts the site in place and leaves the kept files alone.
        const ProcessResult next = Run({"export", "--force", "heads", "site.json"});
        EXPECT_EQ(next.ExitStatus, 0) << next.Err;
        EXPECT_EQ(StagingFolders(dir), std::vector<std::string>{}) << where;
        EXPECT_TRUE(fs::is_directory(kept)) << where << ": " << kept;
        if (HasFailure())
            return;
    }
    fs::remove(report);
    // Failing while publishing is what leaves a page that cannot go back.
    EXPECT_GT(notUndone, 0);
}

// A real full disk: a small tmpfs, full of bytes or out of inodes.

struct FullDiskCase {
    const char* Name;
    std::string Options;
    int Pages;
    std::size_t TitleBytes;
};

class FullDisk : public SiteFolder, public testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, LeavesTheFolderAsItWas)
{
    const FullDiskCase c = GetParam();
    const TmpfsMount disk(dir, c.Options);
    if (!disk.mounted()) {
        if (RequireAll())
            FAIL() << "cannot mount a tmpfs (" << disk.error() << "), though ./x test runs as root to do so";
        GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error() << "); ./x test does, as root";
    }
    PutOldPages(dir, 3);
    const auto before = Snapshot(dir);

    std::string json = "[";
    for (int page = 1; page <= c.Pages; ++page)
        json += std::string(page == 1 ? "" : ",") + R"({"name": "page)" + std::to_string(page) + R"(", "title": ")"
            + std::string(c.TitleBytes, 'x') + R"("})";
    WriteSite("site.json", json + "]");

    const ProcessResult result = Run({"export", "--force", "heads", "site.json"});
    EXPECT_EQ(result.ExitStatus, 2) << result.Err;
    EXPECT_EQ(Snapshot(dir), before);
    EXPECT_TRUE(IsOneLine(result.Err)) << result.Err;
    EXPECT_NE(result.Err.find(std::strerror(ENOSPC)), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("(\"page"), std::string::npos) << "no page named: " << result.Err;
}

const FullDiskCase FullDiskCases[]{
    // 30 pages of 8 KB into 64 KB: the disk fills part-way.
    {"OutOfBytes", "size=64k,mode=0755", 30, 8192},
    {"OutOfInodes", "nr_inodes=12,mode=0755", 30, 10},
};

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk, testing::ValuesIn(FullDiskCases),
                         [](const testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.Name); });

// A name that the file system cannot take stops the run before it writes.
class LongName : public SiteFolder, public testing::WithParamInterface<std::size_t> {};

TEST_P(LongName, StopsTheRunWithNothingWritten)
{
    fs::create_directory(dir);
    PutOldPages(dir, 2);
    const auto before = Snapshot(dir);
    const std::string name(GetParam(), 'n');
    WriteSite("site.json",
              R"([{"name": "page1", "title": "1"}, {"name": "page2", "title": "2"}, {"name": ")" + name
                  + R"(", "title": "3"}])");

    const ProcessResult result = Run({"export", "--force", "heads", "site.json"});
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(Snapshot(dir), before);
    EXPECT_TRUE(IsOneLine(result.Err)) << result.Err;
    EXPECT_NE(result.Err.find("page 3 (\"" + std::string(80, 'n') + "\xe2\x80\xa6\")"), std::string::npos)
        << result.Err;
    EXPECT_LT(result.Err.size(), 400u) << result.Err;
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongName, testing::Values(246, 255));

// A file name of exactly 255 bytes, the most a Linux file system takes
// (NAME_MAX), is written, new or replacing one.
TEST_F(SiteFolder, ANameOfTheLongestLengthIsWritten)
{
    fs::create_directory(dir);
    const std::string name(255 - std::string_view(".head.html").size(), 'n');
    WriteSite("site.json", R"([{"name": ")" + name + R"(", "title": "1"}])");
    for (const bool force : {false, true}) {
        const ProcessResult result =
            force ? Run({"export", "--force", "heads", "site.json"}) : Run({"export", "heads", "site.json"});
        EXPECT_EQ(result.ExitStatus, 0) << "--force " << force << ": " << result.Err;
        EXPECT_EQ(Contents(dir / (name + ".head.html")), Block("1"));
    }
}

// Replacing keeps what a web server needs to read the pages.
TEST_F(SiteFolder, AReplacedPageKeepsItsModeAndOwnerWhateverTheUmask)
{
    fs::create_directory(dir);
    PutOldPages(dir, 3);
    const auto before = Snapshot(dir);
    WriteSite("site.json", SiteJson(4, "New "));
    const mode_t umaskBefore = ::umask(077);
    const ProcessResult result = Run({"export", "--force", "heads", "site.json"});
    ::umask(umaskBefore);
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;

    const auto after = Snapshot(dir);
    for (int page = 1; page <= 3; ++page) {
        const std::string name = "page" + std::to_string(page) + ".head.html";
        const std::string oldState = before.at(name), newState = after.at(name);
        // The same mode and owner; new bytes.
        EXPECT_EQ(newState.substr(0, newState.find(" bytes ")), oldState.substr(0, oldState.find(" bytes ")));
        EXPECT_EQ(Contents(dir / name), Block("New " + std::to_string(page)));
    }
    struct stat status {};
    ASSERT_EQ(::stat((dir / "page4.head.html").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u) << "a new page: 0666 less the umask";
}

// Only the pages' own names are looked at: nothing else in the folder
// stops a run.
TEST_F(SiteFolder, OtherEntriesInTheFolderDoNotMatter)
{
    fs::create_directory(dir);
    PutOtherEntries(dir);
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::none);
    WriteSite("site.json", SiteJson(3, "New "));
    const ProcessResult result = Run({"export", "heads", "site.json"});
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(Contents(dir / "page3.head.html"), Block("New 3"));
}

// SIGKILL at random moments: each page wholly old or new, and the next run
// cleans up.
// It takes some 20 s: the old site of a thousand pages is put back 26 times
// and run over 51 times (once whole, then 25 runs killed, each followed by a
// whole one), a quarter of a second a run, most of it the file system's
// work. The moments are random over a whole run, and the stretch that
// matters most, while the staged pages are renamed into place one by one
// (killed there, some pages are new, the others old, and the replaced ones
// wait in the staging folder), is a small part of it: it takes that many
// pages for the stretch to last, and that many crashes for some to fall in.
TEST_F(SiteFolder, ACrashLeavesEachPageWholeAndTheNextRunTidies)
{
    constexpr int Pages = 1000;
    constexpr int Crashes = 25;
    WriteSite("site.json", SiteJson(Pages, "New page, longer than the old one, "));
    const auto putOldSite = [&] {
        fs::remove_all(dir);
        fs::create_directory(dir);
        for (int page = 1; page <= Pages; ++page)
            WriteFile(dir / ("page" + std::to_string(page) + ".head.html"), "old " + std::to_string(page));
    };

    // How long a whole run takes here, to spread the crashes over it.
    putOldSite();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run({"export", "--force", "heads", "site.json"}).ExitStatus, 0);
    const auto runTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> moment(0, runTime.count() * 5 / 4);
    int cutShort = 0;
    int duringPublishing = 0;
    for (int crash = 1; crash <= Crashes; ++crash) {
        putOldSite();
        const std::chrono::microseconds after(moment(random));
        {
            ChildProcess run({COMPOSE_PROGRAM, "export", "--force", "heads", "site.json"},
                             {.WorkingDirectory = work.string()});
            std::this_thread::sleep_for(after);
            run.signal(SIGKILL);
            if (run.wait().TermSignal == SIGKILL)
                ++cutShort;
        }
        int newPages = 0;
        for (int page = 1; page <= Pages; ++page) {
            const std::string name = "page" + std::to_string(page) + ".head.html";
            const std::string text = Contents(dir / name);
            const std::string newText = Block("New page, longer than the old one, " + std::to_string(page));
            ASSERT_TRUE(text == "old " + std::to_string(page) || text == newText)
                << name << " after a crash at " << after.count() << " µs: \"" << text << '"';
            newPages += text == newText;
        }
        // Killed while publishing: some pages new, the others old.
        duringPublishing += newPages > 0 && newPages < Pages;
        const ProcessResult next = Run({"export", "--force", "heads", "site.json"});
        ASSERT_EQ(next.ExitStatus, 0) << next.Err;
        EXPECT_EQ(StagingFolders(dir), std::vector<std::string>{}) << "after a crash at " << after.count() << " µs";
    }
    // Most of the moments fall within the run (a quarter may be after it).
    EXPECT_GE(cutShort, 1) << "no crash fell within a run of " << runTime.count() << " µs";
    RecordProperty("RunsCutShort", cutShort);
    RecordProperty("CutWhilePublishing", duringPublishing);
}

// SIGINT, SIGTERM and SIGHUP part-way: the same path as any failure.
class StopSignal : public SiteFolder, public testing::WithParamInterface<int> {};

TEST_P(StopSignal, EndsTheRunWithTheFolderAsItWas)
{
    fs::create_directory(dir);
    PutOldPages(dir, 3);
    PutOtherEntries(dir);
    const auto before = Snapshot(dir);
    WriteSite("site.json", SiteJson(40000, "New "));

    ChildProcess run({COMPOSE_PROGRAM, "export", "--force", "heads", "site.json"}, {.WorkingDirectory = work.string()});
    // Part-way: once the pages are being written into the staging folder.
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (StagingFolders(dir).empty()) {
        ASSERT_TRUE(run.running()) << "the run ended before it began to write";
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "no staging folder within 20 s";
        std::this_thread::sleep_for(1ms);
    }
    run.signal(GetParam());
    const ProcessResult result = run.wait();
    EXPECT_EQ(result.ExitStatus, 2) << result.Err;
    EXPECT_EQ(result.Err,
              std::string("metatag-compose: stopped by SIG") + sigabbrev_np(GetParam()) + "; nothing written\n");
    EXPECT_EQ(Snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// Two runs into one fresh folder at once run one after the other.
class TwoRuns : public SiteFolder, public testing::WithParamInterface<bool> {};

TEST_P(TwoRuns, NeverMixTheirSitesNorBothReplaceWithoutForce)
{
    const bool force = GetParam();
    constexpr int Pages = 300;
    WriteSite("a.json", SiteJson(Pages, "A "));
    WriteSite("b.json", SiteJson(Pages, "B "));
    for (int round = 1; round <= 15; ++round) {
        fs::remove_all(dir);
        std::vector<std::string> a{COMPOSE_PROGRAM, "export", "heads", "a.json"};
        std::vector<std::string> b{COMPOSE_PROGRAM, "export", "heads", "b.json"};
        if (force) {
            a.push_back("--force");
            b.push_back("--force");
        }
        ChildProcess first(a, {.WorkingDirectory = work.string()});
        ChildProcess second(b, {.WorkingDirectory = work.string()});
        const ProcessResult firstResult = first.wait();
        const ProcessResult secondResult = second.wait();

        if (force) {
            EXPECT_EQ(firstResult.ExitStatus, 0) << firstResult.Err;
            EXPECT_EQ(secondResult.ExitStatus, 0) << secondResult.Err;
        } else {
            EXPECT_EQ((firstResult.ExitStatus == 0) + (secondResult.ExitStatus == 0), 1)
                << "round " << round << ": " << firstResult.Err << secondResult.Err;
            EXPECT_EQ((firstResult.ExitStatus == 2) + (secondResult.ExitStatus == 2), 1);
        }
        // One site, whole.
        const std::string prefix = Contents(dir / "page1.head.html") == Block("A 1") ? "A " : "B ";
        for (int page = 1; page <= Pages; ++page)
            ASSERT_EQ(Contents(dir / ("page" + std::to_string(page) + ".head.html")),
                      Block(prefix + std::to_string(page)))
                << "round " << round << ": a mixed site";
        EXPECT_EQ(StagingFolders(dir), std::vector<std::string>{});
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TwoRuns, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "Forced" : "NotForced");
});

// Whether a process waits for a flock, as the kernel lists it.
bool WaitsForALock(pid_t pid)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find("-> FLOCK") != std::string::npos
            && line.find(' ' + std::to_string(pid) + ' ') != std::string::npos)
            return true;
    return false;
}

// Whether the run comes to wait for a flock within 20 s.
testing::AssertionResult ComesToWaitForALock(ChildProcess& run)
{
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!WaitsForALock(run.pid())) {
        if (!run.running())
            return testing::AssertionFailure() << "the run ended without waiting for the lock";
        if (std::chrono::steady_clock::now() >= limit)
            return testing::AssertionFailure() << "the run did not wait for the lock within 20 s";
        std::this_thread::sleep_for(5ms);
    }
    return testing::AssertionSuccess();
}

TEST_F(SiteFolder, ARunWaitsForTheOneBeforeAndSaysSoOnce)
{
    fs::create_directory(dir);
    WriteSite("site.json", SiteJson(3, "New "));
    const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ChildProcess run({COMPOSE_PROGRAM, "export", "heads", "site.json"}, {.WorkingDirectory = work.string()});
    ASSERT_TRUE(ComesToWaitForALock(run));
    EXPECT_FALSE(fs::exists(dir / "page1.head.html"));
    ::close(held);
    const ProcessResult result = run.wait();
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Err, "metatag-compose: waiting for another run to finish in \"heads\"\n");
    EXPECT_EQ(Contents(dir / "page1.head.html"), Block("New 1"));
    // No lock file, no staging folder.
    EXPECT_EQ(StagingFolders(dir), std::vector<std::string>{});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

// Only what the program can prove its own is removed as a dead run's
// staging folder: folders of the user's with a similar name stay, full or
// empty; the folder of a run that was killed goes.
TEST_F(SiteFolder, OnlyADeadRunsOwnStagingFolderIsRemoved)
{
    fs::create_directory(dir);
    fs::create_directory(dir / ".metatag-compose-notes");
    WriteFile(dir / ".metatag-compose-notes" / "todo.txt", "mine", 0600);
    fs::create_directory(dir / ".metatag-compose-empty");
    fs::create_directory(dir / ".metatag-compose-0123456789abcdef");
    WriteFile(dir / ".metatag-compose-0123456789abcdef" / "n0", "mine too", 0600);
    WriteSite("site.json", SiteJson(3, "New "));
    const auto users = Snapshot(dir);

    // A run killed while it publishes leaves its staging folder.
    {
        ProcessOptions options;
        options.Environment = {"METATAG_PAUSE_AT=rename"};
        options.WorkingDirectory = work.string();
        ChildProcess dead({COMPOSE_FAULTS_PROGRAM, "export", "heads", "site.json"}, options);
        ASSERT_TRUE(WaitUntilStopped(dead)) << "the run did not stop before its first rename";
        dead.signal(SIGKILL);
        dead.wait();
    }
    ASSERT_EQ(StagingFolders(dir).size(), 4U);

    const ProcessResult next = Run({"export", "--force", "heads", "site.json"});
    EXPECT_EQ(next.ExitStatus, 0) << next.Err;
    auto after = Snapshot(dir);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(after.erase("page" + std::to_string(page) + ".head.html"), 1U);
    EXPECT_EQ(after, users);
}

// A folder that a run makes is locked by it at once: a run started while
// the first one publishes into it waits, and the site is never mixed.
TEST_F(SiteFolder, AFolderARunMadeIsLockedAgainstARunStartedAfter)
{
    WriteSite("a.json", SiteJson(3, "A "));
    WriteSite("b.json", SiteJson(3, "B "));
    ProcessOptions options;
    options.Environment = {"METATAG_PAUSE_AT=rename"};
    options.WorkingDirectory = work.string();
    ChildProcess first({COMPOSE_FAULTS_PROGRAM, "export", "--force", "heads", "a.json"}, options);
    // Stopped before its first rename: the folder is made, nothing in it yet.
    ASSERT_TRUE(WaitUntilStopped(first)) << "the first run did not stop before its first rename";
    ASSERT_TRUE(fs::is_directory(dir));
    ChildProcess second({COMPOSE_PROGRAM, "export", "--force", "heads", "b.json"}, {.WorkingDirectory = work.string()});
    const auto limit = std::chrono::steady_clock::now() + 20s;
    bool waited = false;
    while (!(waited = WaitsForALock(second.pid())) && second.running() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(waited) << "the second run did not wait for the first";
    first.signal(SIGCONT);
    EXPECT_EQ(first.wait().ExitStatus, 0);
    const ProcessResult secondResult = second.wait();
    EXPECT_EQ(secondResult.ExitStatus, 0) << secondResult.Err;
    // The second run's site, whole.
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(Contents(dir / ("page" + std::to_string(page) + ".head.html")), Block("B " + std::to_string(page)));
}

// A stop signal ends the wait for another run's lock: the wait is not
// resumed after the signal.
class StopWhileWaiting : public SiteFolder, public testing::WithParamInterface<int> {};

TEST_P(StopWhileWaiting, EndsTheRunAtOnce)
{
    fs::create_directory(dir);
    WriteSite("site.json", SiteJson(3, "New "));
    const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ChildProcess run({COMPOSE_PROGRAM, "export", "heads", "site.json"}, {.WorkingDirectory = work.string()});
    ASSERT_TRUE(ComesToWaitForALock(run));
    run.signal(GetParam());
    const std::optional<ProcessResult> result = run.waitFor(10s);
    ::close(held);
    ASSERT_TRUE(result) << "the signal did not end the wait within 10 s";
    EXPECT_EQ(result->ExitStatus, 2);
    EXPECT_EQ(result->Err,
              "metatag-compose: waiting for another run to finish in \"heads\"\nmetatag-compose: stopped by SIG"
                  + std::string(sigabbrev_np(GetParam())) + "; nothing written\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopWhileWaiting, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// Whether the signal waits for the process, held back (its threads block
// it), as the kernel lists it.
bool SignalHeldBack(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("ShdPnd:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

// Once commit() has begun, a stop signal no longer ends the run: not even
// while it waits for the lock on the folder it has just made (a run started
// meanwhile holds it). The site is published, and the signal passed over.
class StopWhileCommitWaits : public SiteFolder, public testing::WithParamInterface<int> {};

TEST_P(StopWhileCommitWaits, PublishesTheSiteAllTheSame)
{
    WriteSite("site.json", SiteJson(3, "New "));
    ProcessOptions options;
    // Its second flock: that of the folder it made, the first its parent's.
    options.Environment = {"METATAG_PAUSE_AT=flock 2"};
    options.WorkingDirectory = work.string();
    ChildProcess run({COMPOSE_FAULTS_PROGRAM, "export", "heads", "site.json"}, options);
    ASSERT_TRUE(WaitUntilStopped(run)) << "the run did not stop before its second flock";
    ASSERT_TRUE(fs::is_directory(dir)) << "the run had not made its folder";
    const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    run.signal(SIGCONT);
    const bool waited = ComesToWaitForALock(run);
    EXPECT_TRUE(waited);

    run.signal(GetParam());
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (waited && run.running() && !SignalHeldBack(run.pid(), GetParam())
           && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(2ms);
    ::close(held);
    const std::optional<ProcessResult> result = run.waitFor(20s);
    ASSERT_TRUE(result) << "still running 20 s after the lock was let go";
    EXPECT_EQ(result->ExitStatus, 0) << result->Err;
    EXPECT_EQ(result->Err, "metatag-compose: waiting for another run to finish in \"heads\"\n");
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(Contents(dir / ("page" + std::to_string(page) + ".head.html")), Block("New " + std::to_string(page)));
    EXPECT_EQ(StagingFolders(work), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, StopWhileCommitWaits, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
