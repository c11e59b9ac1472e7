#include "compose/files/blockfiles.h"
#include "compose/files/pagefolder.h"
#include "compose/files/sitewriter.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using Mode = unsigned;

namespace {

std::set<std::string> FileNames(const fs::path& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

SitePageList Pages(std::initializer_list<const char*> names)
{
    SitePageList pages;
    for (const char* name : names)
        pages.push_back({name, {}});
    return pages;
}

class SiteFiles : public testing::Test {
protected:
    const fs::path dir = FreshWorkDir();
};

// The state of a folder that a failed run must leave as it was: each
// entry's name, type, bytes, permission bits and owner.
std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        struct stat status {};
        EXPECT_EQ(::lstat(entry.path().c_str(), &status), 0);
        std::string state =
            std::to_string(status.st_mode) + ' ' + std::to_string(status.st_uid) + ' ' + std::to_string(status.st_gid);
        if (S_ISREG(status.st_mode))
            state += ' ' + Contents(entry.path());
        entries.emplace(fs::relative(entry.path(), dir).string(), state);
    }
    return entries;
}

Mode ModeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A mode as chmod takes it, "0644".
std::string Octal(Mode mode)
{
    std::ostringstream text;
    text << std::oct << std::setw(4) << std::setfill('0') << mode;
    return text.str();
}

TEST_F(SiteFiles, WritesTheBytesExactlyAndLeavesNoOtherFile)
{
    const std::string bytes("<head>\r\n\0\xff</head>", 18);
    {
        SiteWriter writer(dir / "new" / "heads");
        writer.stage("a.head.html", bytes, Existing::Refuse);
        writer.stage("b.head.html", "", Existing::Replace);
        // Nothing visible before the commit; not even the folder.
        EXPECT_FALSE(fs::exists(dir / "new"));
        writer.commit();
    }
    EXPECT_EQ(Contents(dir / "new/heads/a.head.html"), bytes);
    EXPECT_EQ(Contents(dir / "new/heads/b.head.html"), "");
    EXPECT_EQ(FileNames(dir / "new/heads"), (std::set<std::string>{"a.head.html", "b.head.html"}));
    EXPECT_EQ(FileNames(dir), std::set<std::string>{"new"});
}

TEST_F(SiteFiles, ReplacesAFileWithANewOneRatherThanRewritingIt)
{
    // A second name for the old file stands for a reader that has it open:
    // it must go on seeing the old text whole.
    std::ofstream(dir / "a.head.html") << "an older and much longer text than the new one";
    fs::create_hard_link(dir / "a.head.html", dir / "reader");
    {
        SiteWriter writer(dir);
        writer.stage("a.head.html", "new", Existing::Replace);
        EXPECT_EQ(Contents(dir / "a.head.html"), "an older and much longer text than the new one");
        writer.commit();
        EXPECT_EQ(Contents(dir / "a.head.html"), "new");
        EXPECT_EQ(Contents(dir / "reader"), "an older and much longer text than the new one");
    }
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"a.head.html", "reader"}));
}

TEST_F(SiteFiles, AReplacedFileKeepsItsPermissionsAndOwner)
{
    std::ofstream(dir / "a.head.html") << "old";
    std::ofstream(dir / "b.head.html") << "old";
    fs::permissions(dir / "a.head.html", fs::perms(0644));
    fs::permissions(dir / "b.head.html", fs::perms(0604));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((dir / "b.head.html").c_str(), 1234, 5678), 0);
    }
    const Mode umaskBefore = ::umask(077);
    {
        SiteWriter writer(dir);
        writer.stage("a.head.html", "new", Existing::Replace);
        writer.stage("b.head.html", "new", Existing::Replace);
        writer.stage("c.head.html", "new", Existing::Replace);
        writer.commit();
    }
    ::umask(umaskBefore);
    EXPECT_EQ(ModeOf(dir / "a.head.html"), 0644u);
    EXPECT_EQ(ModeOf(dir / "b.head.html"), 0604u);
    EXPECT_EQ(ModeOf(dir / "c.head.html"), 0600u); // a new file: 0666 less the umask
    struct stat status {};
    ASSERT_EQ(::stat((dir / "b.head.html").c_str(), &status), 0);
    if (root) { // only root may give a file to another user
        EXPECT_EQ(status.st_uid, 1234u);
        EXPECT_EQ(status.st_gid, 5678u);
    }
    EXPECT_EQ(Contents(dir / "b.head.html"), "new");
}

// What is new takes the umask as open(2) and mkdir(2) apply it: a file
// 0666 less the umask, each folder made for a missing root 0777 less it.
TEST_F(SiteFiles, ANewFileAndTheFoldersMadeForItTakeTheUmask)
{
    const struct {
        Mode Umask;
        Mode File;
        Mode Folder;
    } cases[] = {
        {077, 0600, 0700},
        {022, 0644, 0755},
        {002, 0664, 0775},
        {0, 0666, 0777},
    };
    for (const auto& [umask, file, folder] : cases) {
        const fs::path root = dir / ("umask" + std::to_string(umask)) / "heads";
        const Mode umaskBefore = ::umask(umask);
        {
            SiteWriter writer(root);
            writer.stage("a.head.html", "new", Existing::Refuse);
            writer.commit();
        }
        ::umask(umaskBefore);
        EXPECT_EQ(Octal(ModeOf(root / "a.head.html")), Octal(file)) << "umask " << Octal(umask);
        EXPECT_EQ(Octal(ModeOf(root)), Octal(folder)) << "umask " << Octal(umask);
        EXPECT_EQ(Octal(ModeOf(root.parent_path())), Octal(folder)) << "umask " << Octal(umask);
    }
}

TEST_F(SiteFiles, AFileThatAppearsAfterTheCheckIsNotReplacedAndNothingIsPublished)
{
    std::ofstream(dir / "a.head.html") << "old a";
    fs::permissions(dir / "a.head.html", fs::perms(0640));
    auto expected = Snapshot(dir);
    {
        SiteWriter writer(dir);
        writer.stage("a.head.html", "new a", Existing::Replace);
        writer.stage("b.head.html", "new b", Existing::Refuse);
        writer.stage("c.head.html", "new c", Existing::Refuse);
        std::ofstream(dir / "c.head.html") << "another program's";
        EXPECT_THROW(writer.commit(), std::system_error);
    }
    expected["c.head.html"] = Snapshot(dir).at("c.head.html");
    EXPECT_EQ(Snapshot(dir), expected);
    EXPECT_EQ(Contents(dir / "a.head.html"), "old a");
    EXPECT_EQ(Contents(dir / "c.head.html"), "another program's");
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"a.head.html", "c.head.html"}));
}

TEST_F(SiteFiles, StageRefusesWhatCommitCouldNotDo)
{
    fs::create_directory(dir / "folder.head.html");
    std::ofstream(dir / "old.head.html") << "old";
    SiteWriter writer(dir);
    EXPECT_THROW(writer.stage("folder.head.html", "x", Existing::Replace), std::system_error);
    EXPECT_THROW(writer.stage("missing.head.html", "x", Existing::Require), std::system_error);
    EXPECT_THROW(writer.stage(std::string(300, 'n'), "x", Existing::Replace), std::system_error);
    EXPECT_THROW(writer.stage("../out.head.html", "x", Existing::Replace), std::system_error);
    try {
        writer.stage(std::string(256, 'n'), "x", Existing::Replace);
        FAIL() << "a name too long passed";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::filename_too_long);
    }
}

TEST_F(SiteFiles, ANewFileDoesNotReplaceOneThatIsThere)
{
    std::ofstream(dir / "old.head.html") << "old";
    const auto before = Snapshot(dir);
    {
        SiteWriter writer(dir);
        writer.stage("new.head.html", "new", Existing::Refuse);
        writer.stage("old.head.html", "new", Existing::Refuse);
        try {
            writer.commit();
            FAIL() << "a file that was there was replaced";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::file_exists);
            EXPECT_NE(std::string(error.what()).find("old.head.html"), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(Snapshot(dir), before);
}

TEST_F(SiteFiles, AWriterWithoutCommitLeavesTheFolderAsItWas)
{
    std::ofstream(dir / "a.head.html") << "old";
    const auto before = Snapshot(dir);
    {
        SiteWriter writer(dir);
        writer.stage("a.head.html", "new", Existing::Replace);
        writer.stage("b.head.html", "new", Existing::Refuse);
    }
    EXPECT_EQ(Snapshot(dir), before);
    {
        SiteWriter writer(dir / "missing");
        writer.stage("b.head.html", "new", Existing::Refuse);
    }
    EXPECT_EQ(Snapshot(dir), before);
}

TEST_F(SiteFiles, ReplacesFilesInSubfoldersInPlace)
{
    fs::create_directories(dir / "docs/en");
    std::ofstream(dir / "docs/en/a.html") << "old";
    fs::permissions(dir / "docs/en/a.html", fs::perms(0664));
    {
        SiteWriter writer(dir);
        writer.stage("docs/en/a.html", "new", Existing::Require);
        writer.commit();
    }
    EXPECT_EQ(Contents(dir / "docs/en/a.html"), "new");
    EXPECT_EQ(ModeOf(dir / "docs/en/a.html"), 0664u);
    EXPECT_EQ(FileNames(dir), std::set<std::string>{"docs"});
    EXPECT_EQ(FileNames(dir / "docs/en"), std::set<std::string>{"a.html"});
}

TEST_F(SiteFiles, RemovesWhatADeadRunLeftAndNothingOfTheUsers)
{
    fs::create_directory(dir / ".metatag-compose-notes");
    std::ofstream(dir / ".metatag-compose-notes/n0") << "the user's";
    std::ofstream(dir / ".metatag-other") << "not the writer's";
    // A run that dies with a file staged: its process ends, the writer
    // never destroyed.
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        try {
            SiteWriter writer(dir);
            writer.stage("a.head.html", "half", Existing::Refuse);
            std::_Exit(0);
        } catch (...) {
            std::_Exit(1);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(FileNames(dir).size(), 3U) << "the dead run left no staging folder";
    // An empty folder of a staging folder's name, what a run that died
    // before marking it left, goes; one of a name a digit longer is the
    // user's.
    fs::create_directory(dir / ".metatag-compose-0123456789abcdef");
    fs::create_directory(dir / ".metatag-compose-0123456789abcdef0");

    {
        SiteWriter writer(dir);
        EXPECT_EQ(FileNames(dir).size(), 4U) << "its own staging folder in place of the dead ones";
    }
    EXPECT_EQ(
        FileNames(dir),
        (std::set<std::string>{".metatag-compose-0123456789abcdef0", ".metatag-compose-notes", ".metatag-other"}));
    EXPECT_EQ(Contents(dir / ".metatag-compose-notes/n0"), "the user's");
}

TEST_F(SiteFiles, AWriterNeedsAFolderToWriteIn)
{
    std::ofstream(dir / "plain") << "x";
    EXPECT_THROW(SiteWriter{dir / "plain"}, std::system_error);
}

TEST_F(SiteFiles, AnExistingFileStopsTheSiteUnlessOverwriting)
{
    std::ofstream(dir / "about.head.html") << "old";
    const SitePageList pages = Pages({"index", "about"});
    try {
        CheckSiteFiles(dir, pages, false);
        FAIL() << "an existing file passed";
    } catch (const InputError& error) {
        EXPECT_NE(std::string(error.what()).find("page 2 (\"about\")"), std::string::npos) << error.what();
    }
    EXPECT_NO_THROW(CheckSiteFiles(dir, pages, true));
    EXPECT_NO_THROW(CheckSiteFiles(dir, Pages({"index", "contact"}), false));
}

TEST_F(SiteFiles, AFolderInTheWayStopsTheSiteEvenWhenOverwriting)
{
    fs::create_directory(dir / "about.head.html");
    EXPECT_THROW(CheckSiteFiles(dir, Pages({"about"}), true), InputError);
}

TEST_F(SiteFiles, TheOutputFolderMustBeAFolderIfItExists)
{
    std::ofstream(dir / "plain") << "x";
    EXPECT_THROW(CheckSiteFiles(dir / "plain", Pages({"about"}), true), std::runtime_error);
    EXPECT_NO_THROW(CheckSiteFiles(dir / "not-yet", Pages({"about"}), false));
}

TEST_F(SiteFiles, LookUpTellsAMissingNameFromALinkToNothing)
{
    fs::create_directory(dir / "folder");
    fs::create_directory_symlink("folder", dir / "link");
    fs::create_directory_symlink("gone", dir / "dangling");
    const struct {
        const char* Name;
        PathLookup Expected;
    } cases[] = {
        {"folder", PathLookup::Found},          {"link", PathLookup::Found},
        {"missing", PathLookup::Missing},       {"dangling", PathLookup::LinkToNothing},
        {"missing/below", PathLookup::Missing},
    };
    for (const auto& [name, expected] : cases) {
        struct stat status {};
        EXPECT_EQ(LookUp((dir / name).c_str(), status), expected) << name;
    }
}

// Another run may make the folder at any moment, between the two looks too:
// that is never a link to nothing.
TEST_F(SiteFiles, LookUpNeverTakesAFolderMadeMeanwhileForALinkToNothing)
{
    const fs::path folder = dir / "heads";
    std::atomic<bool> done = false;
    std::thread otherRun([&] {
        while (!done) {
            ::mkdir(folder.c_str(), 0700);
            ::rmdir(folder.c_str());
        }
    });
    int links = 0;
    for (int look = 0; look < 50000; ++look) {
        struct stat status {};
        links += LookUp(folder.c_str(), status) == PathLookup::LinkToNothing;
    }
    done = true;
    otherRun.join();
    EXPECT_EQ(links, 0);
}

TEST(HeadFileName, IsTheNameWithTheHeadExtension)
{
    EXPECT_EQ(HeadFileName("about"), fs::path("about.head.html"));
    EXPECT_EQ(HeadFileName("v1.2"), fs::path("v1.2.head.html"));
}

TEST(IsPlainFileName, RefusesWhatIsNotOneFileNameInAFolder)
{
    using namespace std::string_view_literals;
    for (std::string_view name : {"about"sv, ".hidden"sv, "a b"sv, "..."sv, "über"sv, "index.en"sv})
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    for (std::string_view name : {""sv, "."sv, ".."sv, "a/b"sv, "/about"sv, "about/"sv, "a\\b"sv, "..\\up"sv, "a\0b"sv})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
}

} // namespace
