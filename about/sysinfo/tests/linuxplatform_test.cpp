/*
 * Runs the Linux platform against real files and processes. A fixture makes a temporary folder,
 * the tests put shell scripts there as tools, and the PATH is pointed at them before the platform
 * or the launcher is called. A started script reports through a marker file, which the test polls
 * for and whose process id it uses to end the script, since startProcess gives no handle back.
 * PATH and the current folder belong to the whole process, so the fixtures save them and put them
 * back.
 */
#include "about/sysinfo/linuxplatform.h"

#include "about/sysinfo/sysinfolauncher.h"
#include "lookedupkeys.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The Linux platform with its messages recorded instead of shown.
class TestPlatform : public LinuxSysInfoPlatform {
public:
    // LinuxSysInfoPlatform leaves this method pure virtual, so it needs an override before a
    // platform object can be made.
    void showMessage(const std::string& text) override { Messages.push_back(text); }

    std::vector<std::string> Messages;
};

// A temporary folder for fake tools, and a PATH of the test's choosing that
// is put back afterwards.
class LinuxPlatformTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the text must be writable and afterwards holds
        // the real folder name.
        std::string pattern = (fs::temp_directory_path() / "sysinfo-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* path = std::getenv("PATH")) {
            m_savedPath = path;
        }
    }

    void TearDown() override
    {
        setenv("PATH", m_savedPath.c_str(), 1);
        fs::remove_all(m_root);
    }

    fs::path makeFolder(const std::string& name) const
    {
        // A folder that exists already is no error, so tests call makeFolder again with the same
        // name just to get its path. Nested names such as "files/folder" work too.
        fs::create_directories(m_root / name);
        return m_root / name;
    }

    // Writes a file with the given text and, when executable, the x bits.
    fs::path WriteFile(const fs::path& path, const std::string& text, bool executable)
    {
        // Making the parents lets a case ask for "a/hardinfo/placeholder", which leaves a folder
        // named like a tool.
        fs::create_directories(path.parent_path());
        // The temporary stream ends with this statement, which flushes and closes the file before
        // anything runs it.
        std::ofstream(path) << text;
        fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
        return path;
    }

    // A tool that writes its process id and its arguments, one a line, to
    // the marker file, then lives on for a while.
    fs::path WriteMarkingTool(const fs::path& path, const fs::path& marker)
    {
        // The script sets its own PATH because the test's PATH may hold only the tool's folder,
        // where mv and sleep would not be found. The marker is written under another name and then
        // renamed, so a waiting test never reads half of it. The final exec keeps the process id
        // that echo wrote, so a signal to that id ends the sleep itself.
        return WriteFile(path,
                         "#!/bin/sh\n"
                         "PATH=/usr/bin:/bin\n"
                         "{ echo $$; for argument in \"$@\"; do echo \"$argument\"; done; } > '"
                             + marker.string()
                             + ".tmp'\n"
                               "mv '"
                             + marker.string() + ".tmp' '" + marker.string()
                             + "'\n"
                               "exec sleep 30\n",
                         true);
    }

    static void SetSearchPath(const std::string& path) { setenv("PATH", path.c_str(), 1); }

    // The marker's lines once the tool has written it; empty after 10 s.
    static std::vector<std::string> WaitForMarker(const fs::path& marker)
    {
        // Up to 200 looks, 50 ms apart; only the pauses are counted, so the real wait can be
        // slightly longer.
        for (auto waited = 0ms; waited < 10s; waited += 50ms) {
            if (fs::exists(marker)) {
                std::ifstream in(marker);
                std::vector<std::string> lines;
                for (std::string line; std::getline(in, line);) {
                    lines.push_back(line);
                }
                return lines;
            }
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    // Ends a tool that a test started, by the process id it wrote.
    static void EndTool(const std::vector<std::string>& marker)
    {
        // Without a marker there is no process id to signal, and front() on an empty list would be
        // undefined.
        if (!marker.empty()) {
            kill(std::stoi(marker.front()), SIGTERM);
        }
    }

    fs::path m_root;

private:
    std::string m_savedPath;
};

// ---- Finding the tool on the PATH ----

struct ToolFile {
    std::string Path; // below the test's folder
    bool Executable = true;
};

struct FindToolCase {
    // It becomes part of the test's name, so it must be unique within the suite and hold no blanks
    // or punctuation.
    const char* Name;
    std::vector<ToolFile> Files;
    // Below the test's folder, in PATH order; "relative" stays a relative
    // folder on the PATH.
    std::vector<std::string> Folders;
    std::string Expected; // below the test's folder; empty for none
};

// GoogleTest finds this overload through the argument's namespace and names the row in its output
// instead of dumping its bytes.
void PrintTo(const FindToolCase& row, std::ostream* out)
{
    *out << row.Name;
}

// Run from the test's folder, so that a relative folder on the PATH holds
// the tools the case puts there.
class FindSysInfoToolTest : public LinuxPlatformTest, public testing::WithParamInterface<FindToolCase> {
protected:
    void SetUp() override
    {
        // The base comes first, because it makes the folder that m_root names.
        LinuxPlatformTest::SetUp();
        m_savedFolder = fs::current_path();
        fs::current_path(m_root);
    }

    void TearDown() override
    {
        // The reverse order of SetUp: the process leaves the temporary folder before the base
        // class removes it.
        fs::current_path(m_savedFolder);
        LinuxPlatformTest::TearDown();
    }

private:
    fs::path m_savedFolder;
};

TEST_P(FindSysInfoToolTest, FindsFirstKnownToolOnPath)
{
    const FindToolCase& row = GetParam();
    for (const ToolFile& file : row.Files) {
        WriteFile(m_root / file.Path, "#!/bin/sh\n", file.Executable);
    }
    std::string searchPath;
    for (const std::string& folder : row.Folders) {
        // makeFolder also creates PATH folders in which the case puts no file. The folders
        // "relative" and "b" give "relative:" followed by the full path of b.
        searchPath += (searchPath.empty() ? "" : ":") + (folder == "relative" ? folder : makeFolder(folder).string());
    }
    SetSearchPath(searchPath);

    // An empty Expected is handled apart, since joining it to m_root would give the folder's own
    // path instead of an empty text.
    EXPECT_EQ(FindSysInfoTool(), row.Expected.empty() ? "" : (m_root / row.Expected).string());
}

// The order of the tools counts before the order of the folders: with a/kinfocenter and b/hardinfo
// on the PATH "a", "b", the search tries hardinfo in both folders first and returns b/hardinfo. In
// the relative case the skipped folder really holds an executable hardinfo, reachable from the
// current folder, so only the rule about absolute folders can lead to b/kinfocenter.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindSysInfoToolTest,
    testing::Values(
        FindToolCase{"HardinfoFound", {{"bin/hardinfo"}}, {"empty", "bin"}, "bin/hardinfo"},
        FindToolCase{
            "HardinfoPreferredOverToolEarlierOnPath", {{"a/kinfocenter"}, {"b/hardinfo"}}, {"a", "b"}, "b/hardinfo"},
        FindToolCase{"LaterToolWhenNoHardinfo", {{"b/kinfocenter"}}, {"a", "b"}, "b/kinfocenter"},
        FindToolCase{"EarlierFolderWinsForTheSameTool", {{"a/hardinfo"}, {"b/hardinfo"}}, {"a", "b"}, "a/hardinfo"},
        FindToolCase{
            "FileWithoutExecuteRightSkipped", {{"a/hardinfo", false}, {"b/hardinfo"}}, {"a", "b"}, "b/hardinfo"},
        FindToolCase{
            "FolderNamedLikeToolSkipped", {{"a/hardinfo/placeholder"}, {"b/kinfocenter"}}, {"a", "b"}, "b/kinfocenter"},
        FindToolCase{
            "RelativeFolderSkipped", {{"relative/hardinfo"}, {"b/kinfocenter"}}, {"relative", "b"}, "b/kinfocenter"},
        FindToolCase{"UnknownToolIgnored", {{"a/sysinfo"}}, {"a"}, ""}, FindToolCase{"NoTool", {}, {"a"}, ""}),
    [](const testing::TestParamInfo<FindToolCase>& info) { return std::string(info.param.Name); });

// ---- The stand-in registry ----

TEST_F(LinuxPlatformTest, RegistryHoldsOnlyTheToolPath)
{
    // The tool is in place before the refusals are checked, so they come from the arguments and
    // not from an empty search.
    const fs::path tool = WriteFile(makeFolder("bin") / "hardinfo", "#!/bin/sh\n", true);
    SetSearchPath(makeFolder("bin").string());
    TestPlatform platform;

    EXPECT_FALSE(platform.openKey(LocalMachineRoot, MsinfoFolderKey, KeyReadAccess));
    // 0x2003F without the bits of KeyReadAccess (0x20019) leaves 0x26, and any bit left over makes
    // openKey refuse.
    EXPECT_FALSE(platform.openKey(LocalMachineRoot, MsinfoPathKey, 0x2003F))
        << "a read-only registry refuses write rights";
    EXPECT_FALSE(platform.openKey(0x80000001, MsinfoPathKey, KeyReadAccess)) << "HKEY_CURRENT_USER";

    const auto key = platform.openKey(LocalMachineRoot, MsinfoPathKey, KeyReadAccess);
    ASSERT_TRUE(key);
    // The filler shows that the terminating NUL was written by queryValue and was not in the
    // buffer before.
    std::vector<char> buffer(1024, 'x');
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    EXPECT_FALSE(platform.queryValue(*key, MsinfoFolderValue, buffer, type, size));
    ASSERT_TRUE(platform.queryValue(*key, MsinfoPathValue, buffer, type, size));
    EXPECT_EQ(type, RegistryStringType);
    // The size counts the terminating NUL, so the expected text gets one appended.
    EXPECT_EQ(std::string(buffer.data(), size), tool.string() + '\0');
    platform.closeKey(*key);
}

TEST_F(LinuxPlatformTest, RegistryEmptyWithoutTool)
{
    SetSearchPath(makeFolder("bin").string());
    TestPlatform platform;

    // openKey runs the search itself, so a missing tool already shows at the open and not first at
    // the read.
    EXPECT_FALSE(platform.openKey(LocalMachineRoot, MsinfoPathKey, KeyReadAccess));
}

// ---- The launcher on this platform ----

TEST_F(LinuxPlatformTest, LauncherStartsToolFoundOnPath)
{
    const fs::path marker = m_root / "marker";
    WriteMarkingTool(makeFolder("bin") / "hardinfo", marker);
    SetSearchPath(makeFolder("bin").string());
    TestPlatform platform;

    StartSysInfo(platform);

    const std::vector<std::string> lines = WaitForMarker(marker);
    // EXPECT rather than ASSERT, so that the test goes on to EndTool.
    EXPECT_FALSE(lines.empty()) << "the tool did not run";
    EXPECT_TRUE(platform.Messages.empty());
    EndTool(lines);
}

// The stand-in's value is one program path, blanks and all.
TEST_F(LinuxPlatformTest, LauncherStartsToolInFolderWithBlankInItsName)
{
    const fs::path marker = m_root / "marker";
    WriteMarkingTool(makeFolder("my tools") / "hardinfo", marker);
    SetSearchPath(makeFolder("my tools").string());
    TestPlatform platform;

    StartSysInfo(platform);

    const std::vector<std::string> lines = WaitForMarker(marker);
    // The one line is the process id. An argument would add a second line, and a path cut at the
    // blank would start nothing and leave no marker.
    EXPECT_EQ(lines.size(), 1u) << "the tool did not run, or ran with arguments";
    EXPECT_TRUE(platform.Messages.empty());
    EndTool(lines);
}

TEST_F(LinuxPlatformTest, LauncherWithoutToolShowsMessage)
{
    SetSearchPath(makeFolder("bin").string());
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.Messages, std::vector<std::string>{"System Information Is Unavailable At This Time"});
}

// ---- The file test ----

TEST_F(LinuxPlatformTest, OnlyVisiblePlainFilesCount)
{
    TestPlatform platform;
    const fs::path folder = makeFolder("files");
    // Written without the execute right, which isPlainFile does not ask for, unlike the search on
    // the PATH.
    WriteFile(folder / "MSINFO32.EXE", "", false);
    WriteFile(folder / ".MSINFO32.EXE", "", false);
    makeFolder("files/folder");

    EXPECT_TRUE(platform.isPlainFile((folder / "MSINFO32.EXE").string()));
    EXPECT_FALSE(platform.isPlainFile((folder / ".MSINFO32.EXE").string())) << "hidden";
    EXPECT_FALSE(platform.isPlainFile((folder / "folder").string()));
    EXPECT_FALSE(platform.isPlainFile((folder / "missing").string()));
    // stat fails on an empty path, so the look at the name's first character is not reached.
    EXPECT_FALSE(platform.isPlainFile(""));
}

// ---- Starting a program ----

TEST_F(LinuxPlatformTest, StartRunsWholeLineAsOneProgramWithoutShellAndDoesNotWait)
{
    // Blanks, quotes and shell characters are all part of the program's path.
    const fs::path marker = m_root / "marker";
    const fs::path tool = WriteMarkingTool(makeFolder("my  tools\t'quoted' $HOME *") / "tool one", marker);
    TestPlatform platform;

    const auto before = std::chrono::steady_clock::now();
    // True means that exec succeeded: startProcess reads the report pipe until exec closes it, or
    // gets an errno from it.
    ASSERT_TRUE(platform.startProcess(tool.string()));
    const auto took = std::chrono::steady_clock::now() - before;

    // The tool lives for 30 s: returning at once means the start did not wait.
    EXPECT_LT(took, 5s);
    const std::vector<std::string> lines = WaitForMarker(marker);
    ASSERT_FALSE(lines.empty()) << "the tool did not run";
    EXPECT_EQ(lines.size(), 1u) << "the tool got arguments";
    EndTool(lines);
}

TEST_F(LinuxPlatformTest, StartOfPathWithArgumentsFails)
{
    // A tool followed by words is no program path on this platform.
    const fs::path marker = m_root / "marker";
    const fs::path tool = WriteMarkingTool(makeFolder("bin") / "tool", marker);
    TestPlatform platform;

    // The tool itself exists and could run; the start fails because execv looks for a file named
    // "tool one".
    EXPECT_FALSE(platform.startProcess(tool.string() + " one"));
}

TEST_F(LinuxPlatformTest, StartedToolIsNotOurChild)
{
    const fs::path marker = m_root / "marker";
    const fs::path tool = WriteMarkingTool(makeFolder("bin") / "tool", marker);
    TestPlatform platform;

    ASSERT_TRUE(platform.startProcess(tool.string()));
    // The marker shows that the tool is up, so the check below is made after the start has run its
    // full course.
    const std::vector<std::string> lines = WaitForMarker(marker);
    ASSERT_FALSE(lines.empty()) << "the tool did not run";

    // No child at all, neither the running tool nor a zombie of the start.
    errno = 0;
    // With WNOHANG, waitpid gives 0 for a child still running and a process id for a zombie. Only
    // a process without children gets -1 with ECHILD.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EndTool(lines);
}

struct FailedStartCase {
    const char* Name;
    std::string Program; // below the test's folder
    // Empty means that the file is not created at all.
    std::string Content;
    bool Executable;
};

void PrintTo(const FailedStartCase& row, std::ostream* out)
{
    *out << row.Name;
}

class FailedStartTest : public LinuxPlatformTest, public testing::WithParamInterface<FailedStartCase> {};

TEST_P(FailedStartTest, StartReportsFailure)
{
    const FailedStartCase& row = GetParam();
    if (!row.Content.empty()) {
        WriteFile(m_root / row.Program, row.Content, row.Executable);
    }
    TestPlatform platform;

    EXPECT_FALSE(platform.startProcess((m_root / row.Program).string()));
    errno = 0;
    // A failed exec must leave nothing behind either: startProcess reaps the intermediate child
    // before it reads the error.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left behind";
}

// Each row makes execv fail in another way: no file, no execute right, no known program format,
// and a script whose interpreter is missing. The third fails because execv, unlike execvp, does
// not hand an unknown format to a shell.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStartTest,
    testing::Values(FailedStartCase{"MissingProgram", "missing", "", true},
                    FailedStartCase{"NotExecutable", "hardinfo", "#!/bin/sh\nexit 0\n", false},
                    FailedStartCase{"ExecutableButNoProgram", "hardinfo", "no program\n", true},
                    FailedStartCase{"MissingInterpreter", "hardinfo", "#!/nonexistent/sh\n", true}),
    [](const testing::TestParamInfo<FailedStartCase>& info) { return std::string(info.param.Name); });

TEST_F(LinuxPlatformTest, StartOfBlankCommandFails)
{
    TestPlatform platform;

    EXPECT_FALSE(platform.startProcess(""));
    // Only the empty line is turned away before the fork. Blanks count as a program name, so this
    // one gets as far as execv, which finds no such file.
    EXPECT_FALSE(platform.startProcess(" \t "));
}

} // namespace
