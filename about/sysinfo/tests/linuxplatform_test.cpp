#include "about/sysinfo/linuxplatform.h"

#include "about/sysinfo/sysinfolauncher.h"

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
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }

    std::vector<std::string> Messages;
};

// A temporary folder for fake tools, and a PATH of the test's choosing that
// is put back afterwards.
class LinuxPlatformTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sysinfo-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* path = std::getenv("PATH")) {
            savedPath_ = path;
        }
    }

    void TearDown() override
    {
        setenv("PATH", savedPath_.c_str(), 1);
        fs::remove_all(root_);
    }

    fs::path Folder(const std::string& name) const
    {
        fs::create_directories(root_ / name);
        return root_ / name;
    }

    // Writes a file with the given text and, when executable, the x bits.
    fs::path WriteFile(const fs::path& path, const std::string& text, bool executable)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
        return path;
    }

    // A tool that writes its process id and its arguments, one a line, to
    // the marker file, then lives on for a while.
    fs::path WriteMarkingTool(const fs::path& path, const fs::path& marker)
    {
        return WriteFile(path,
                         "#!/bin/sh\n"
                         "PATH=/usr/bin:/bin\n"
                         "{ echo $$; for argument in \"$@\"; do echo \"$argument\"; done; } > '"
                             + marker.string() + ".tmp'\n"
                             "mv '" + marker.string() + ".tmp' '" + marker.string() + "'\n"
                             "exec sleep 30\n",
                         true);
    }

    static void SetSearchPath(const std::string& path) { setenv("PATH", path.c_str(), 1); }

    // The marker's lines once the tool has written it; empty after 10 s.
    static std::vector<std::string> WaitForMarker(const fs::path& marker)
    {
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
        if (!marker.empty()) {
            kill(std::stoi(marker.front()), SIGTERM);
        }
    }

    fs::path root_;

private:
    std::string savedPath_;
};

// ---- Finding the tool on the PATH ----

struct ToolFile {
    std::string Path;         // below the test's folder
    bool Executable = true;
};

struct FindToolCase {
    const char* Name;
    std::vector<ToolFile> Files;
    std::vector<std::string> Folders; // below the test's folder, in PATH order
    std::string Expected;             // below the test's folder; empty for none
};

void PrintTo(const FindToolCase& row, std::ostream* out)
{
    *out << row.Name;
}

class FindSysInfoToolTest : public LinuxPlatformTest,
                            public testing::WithParamInterface<FindToolCase> {};

TEST_P(FindSysInfoToolTest, FindsFirstKnownToolOnPath)
{
    const FindToolCase& row = GetParam();
    for (const ToolFile& file : row.Files) {
        WriteFile(root_ / file.Path, "#!/bin/sh\n", file.Executable);
    }
    std::string searchPath;
    for (const std::string& folder : row.Folders) {
        searchPath += (searchPath.empty() ? "" : ":")
            + (folder == "relative" ? folder : Folder(folder).string());
    }
    SetSearchPath(searchPath);

    EXPECT_EQ(FindSysInfoTool(), row.Expected.empty() ? "" : (root_ / row.Expected).string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindSysInfoToolTest,
    testing::Values(
        FindToolCase{"HardinfoFound", {{"bin/hardinfo"}}, {"empty", "bin"}, "bin/hardinfo"},
        FindToolCase{"HardinfoPreferredOverToolEarlierOnPath",
                     {{"a/kinfocenter"}, {"b/hardinfo"}}, {"a", "b"}, "b/hardinfo"},
        FindToolCase{"LaterToolWhenNoHardinfo", {{"b/kinfocenter"}}, {"a", "b"}, "b/kinfocenter"},
        FindToolCase{"EarlierFolderWinsForTheSameTool",
                     {{"a/hardinfo"}, {"b/hardinfo"}}, {"a", "b"}, "a/hardinfo"},
        FindToolCase{"FileWithoutExecuteRightSkipped",
                     {{"a/hardinfo", false}, {"b/hardinfo"}}, {"a", "b"}, "b/hardinfo"},
        FindToolCase{"FolderNamedLikeToolSkipped",
                     {{"a/hardinfo/placeholder"}, {"b/kinfocenter"}}, {"a", "b"}, "b/kinfocenter"},
        FindToolCase{"RelativeFolderSkipped", {}, {"relative"}, ""},
        FindToolCase{"UnknownToolIgnored", {{"a/sysinfo"}}, {"a"}, ""},
        FindToolCase{"NoTool", {}, {"a"}, ""}),
    [](const testing::TestParamInfo<FindToolCase>& info) { return std::string(info.param.Name); });

// ---- The stand-in registry ----

TEST_F(LinuxPlatformTest, RegistryHoldsOnlyTheToolPath)
{
    const fs::path tool = WriteFile(Folder("bin") / "hardinfo", "#!/bin/sh\n", true);
    SetSearchPath(Folder("bin").string());
    TestPlatform platform;

    EXPECT_FALSE(platform.OpenKey(LocalMachineRoot, ToolFolderKey, KeyReadAccess));
    EXPECT_FALSE(platform.OpenKey(LocalMachineRoot, ToolPathKey, 0x2003F))
        << "a read-only registry refuses write rights";
    EXPECT_FALSE(platform.OpenKey(0x80000001, ToolPathKey, KeyReadAccess)) << "HKEY_CURRENT_USER";

    const auto key = platform.OpenKey(LocalMachineRoot, ToolPathKey, KeyReadAccess);
    ASSERT_TRUE(key);
    std::vector<char> buffer(1024, 'x');
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    EXPECT_FALSE(platform.QueryValue(*key, ToolFolderValue, buffer, type, size));
    ASSERT_TRUE(platform.QueryValue(*key, ToolPathValue, buffer, type, size));
    EXPECT_EQ(type, RegistryStringType);
    EXPECT_EQ(std::string(buffer.data(), size), tool.string() + '\0');
    platform.CloseKey(*key);
}

TEST_F(LinuxPlatformTest, RegistryEmptyWithoutTool)
{
    SetSearchPath(Folder("bin").string());
    TestPlatform platform;

    EXPECT_FALSE(platform.OpenKey(LocalMachineRoot, ToolPathKey, KeyReadAccess));
}

// ---- The launcher on this platform ----

TEST_F(LinuxPlatformTest, LauncherStartsToolFoundOnPath)
{
    const fs::path marker = root_ / "marker";
    WriteMarkingTool(Folder("bin") / "hardinfo", marker);
    SetSearchPath(Folder("bin").string());
    TestPlatform platform;

    StartSysInfo(platform);

    const std::vector<std::string> lines = WaitForMarker(marker);
    EXPECT_FALSE(lines.empty()) << "the tool did not run";
    EXPECT_TRUE(platform.Messages.empty());
    EndTool(lines);
}

// The stand-in's value is one program path, blanks and all.
TEST_F(LinuxPlatformTest, LauncherStartsToolInFolderWithBlankInItsName)
{
    const fs::path marker = root_ / "marker";
    WriteMarkingTool(Folder("my tools") / "hardinfo", marker);
    SetSearchPath(Folder("my tools").string());
    TestPlatform platform;

    StartSysInfo(platform);

    const std::vector<std::string> lines = WaitForMarker(marker);
    EXPECT_EQ(lines.size(), 1u) << "the tool did not run, or ran with arguments";
    EXPECT_TRUE(platform.Messages.empty());
    EndTool(lines);
}

TEST_F(LinuxPlatformTest, LauncherWithoutToolShowsMessage)
{
    SetSearchPath(Folder("bin").string());
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.Messages,
              std::vector<std::string>{"System Information Is Unavailable At This Time"});
}

// ---- The file test ----

TEST_F(LinuxPlatformTest, OnlyVisiblePlainFilesCount)
{
    TestPlatform platform;
    const fs::path folder = Folder("files");
    WriteFile(folder / "MSINFO32.EXE", "", false);
    WriteFile(folder / ".MSINFO32.EXE", "", false);
    Folder("files/folder");

    EXPECT_TRUE(platform.IsPlainFile((folder / "MSINFO32.EXE").string()));
    EXPECT_FALSE(platform.IsPlainFile((folder / ".MSINFO32.EXE").string())) << "hidden";
    EXPECT_FALSE(platform.IsPlainFile((folder / "folder").string()));
    EXPECT_FALSE(platform.IsPlainFile((folder / "missing").string()));
    EXPECT_FALSE(platform.IsPlainFile(""));
}

// ---- Starting a program ----

TEST_F(LinuxPlatformTest, StartRunsWholeLineAsOneProgramWithoutShellAndDoesNotWait)
{
    // Blanks, quotes and shell characters are all part of the program's path.
    const fs::path marker = root_ / "marker";
    const fs::path tool = WriteMarkingTool(Folder("my  tools\t'quoted' $HOME *") / "tool one", marker);
    TestPlatform platform;

    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform.StartProcess(tool.string()));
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
    const fs::path marker = root_ / "marker";
    const fs::path tool = WriteMarkingTool(Folder("bin") / "tool", marker);
    TestPlatform platform;

    EXPECT_FALSE(platform.StartProcess(tool.string() + " one"));
}

TEST_F(LinuxPlatformTest, StartedToolIsNotOurChild)
{
    const fs::path marker = root_ / "marker";
    const fs::path tool = WriteMarkingTool(Folder("bin") / "tool", marker);
    TestPlatform platform;

    ASSERT_TRUE(platform.StartProcess(tool.string()));
    const std::vector<std::string> lines = WaitForMarker(marker);
    ASSERT_FALSE(lines.empty()) << "the tool did not run";

    // No child at all, neither the running tool nor a zombie of the start.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EndTool(lines);
}

struct FailedStartCase {
    const char* Name;
    std::string Program; // below the test's folder
    std::string Content;
    bool Executable;
};

void PrintTo(const FailedStartCase& row, std::ostream* out)
{
    *out << row.Name;
}

class FailedStartTest : public LinuxPlatformTest,
                        public testing::WithParamInterface<FailedStartCase> {};

TEST_P(FailedStartTest, StartReportsFailure)
{
    const FailedStartCase& row = GetParam();
    if (!row.Content.empty()) {
        WriteFile(root_ / row.Program, row.Content, row.Executable);
    }
    TestPlatform platform;

    EXPECT_FALSE(platform.StartProcess((root_ / row.Program).string()));
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left behind";
}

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

    EXPECT_FALSE(platform.StartProcess(""));
    EXPECT_FALSE(platform.StartProcess(" \t "));
}

} // namespace
