// The launcher on its Windows platform against Wine's real registry, file
// system and process start. Each test writes the registry values it needs
// with their exact bytes and sizes, and removes them afterwards.
#include "../lookedupkeys.h"
#include "about/sysinfo/sysinfolauncher.h"
#include "about/sysinfo/windowsplatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

using namespace std::string_literals;
using namespace std::chrono_literals;

namespace {

// The Windows platform, with the calls the launcher makes recorded and its
// messages recorded instead of shown.
class TestPlatform : public WindowsSysInfoPlatform {
public:
    // Counts an open only when it succeeded, since a key that did not open is never closed. The
    // tests expect the count to be back at 0.
    std::optional<KeyHandle> openKey(RegistryRoot root, const std::string& path, std::uint32_t accessMask) override
    {
        const std::optional<KeyHandle> key = WindowsSysInfoPlatform::openKey(root, path, accessMask);
        if (key) {
            ++OpenKeys;
        }
        return key;
    }

    bool queryValue(KeyHandle key, const std::string& valueName, std::span<char> buffer, std::uint32_t& type,
                    std::uint32_t& size) override
    {
        // Noted before the real query, so a read that fails is listed too: a PATH of 1025 bytes
        // still gives "PATH" ahead of "MSINFO".
        ReadValues.push_back(valueName);
        return WindowsSysInfoPlatform::queryValue(key, valueName, buffer, type, size);
    }

    void closeKey(KeyHandle key) override
    {
        --OpenKeys;
        WindowsSysInfoPlatform::closeKey(key);
    }

    bool startProcess(const std::string& commandLine) override
    {
        // Noted before the start is tried, so commands the system cannot run are seen as well.
        StartedCommands.push_back(commandLine);
        return WindowsSysInfoPlatform::startProcess(commandLine);
    }

    void showMessage(const std::string& text) override { Messages.push_back(text); }

    int OpenKeys = 0;
    std::vector<std::string> ReadValues;
    std::vector<std::string> StartedCommands;
    std::vector<std::string> Messages;
};

// Stores the value with exactly these bytes, and checks that the registry
// tells that very size back.
void WriteValue(const char* keyPath, const char* name, DWORD type, const std::string& data)
{
    HKEY key = nullptr;
    // In a helper, a failed ASSERT returns from the helper only; the calling test goes on, but is
    // marked as failed.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A string whose size leaves out its NUL gets the NUL added when a NUL
    // happens to follow the data in memory, as it does after any
    // std::string. A byte other than NUL after the data keeps the size.
    const std::string bytes = data + '\x01';
    const LONG written = RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                        static_cast<DWORD>(data.size()));
    DWORD storedSize = 0;
    const LONG queried = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &storedSize);
    // Closed ahead of the checks, since each of them can leave the function.
    RegCloseKey(key);
    ASSERT_EQ(written, ERROR_SUCCESS);
    ASSERT_EQ(queried, ERROR_SUCCESS);
    ASSERT_EQ(storedSize, data.size());
}

// The bytes as they lie in memory, lowest first on the processors Windows runs on: 255 gives FF 00
// 00 00.
std::string Dword(DWORD number)
{
    return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What one run of marktool left behind.
struct ToolRun {
    std::string CommandLine;
    int ShowCommand = -1;
};

// Makes a fresh folder below Wine's temporary folder for each test and
// removes the launcher's registry keys before and after it.
class WineTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears what a broken-off run may have left, before any check below can end SetUp.
        removeKeys();
        char temp[MAX_PATH] = {};
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        // Static because the fixture is built anew for each test. Together with the process id it
        // keeps the folder names apart, such as sysinfo-312-1 and sysinfo-312-2.
        static int testNumber = 0;
        m_work =
            std::string(temp) + "sysinfo-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++testNumber);
        ASSERT_TRUE(CreateDirectoryA(m_work.c_str(), nullptr)) << m_work;

        char program[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        m_markTool = program;
        // marktool.exe has to lie beside this test program: in C:\build\tests.exe only the part
        // after the last backslash is exchanged, which gives C:\build\marktool.exe.
        m_markTool.replace(m_markTool.find_last_of('\\') + 1, std::string::npos, "marktool.exe");
    }

    // Called after a failed check as well, so the values do not reach the next test.
    void TearDown() override { removeKeys(); }

    // Deletes the launcher's real keys with whatever values they hold, so the tests belong in a
    // Wine prefix whose MSINFO entries nobody needs. The results are ignored because a test may
    // not have created both keys.
    static void removeKeys()
    {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, MsinfoPathKey);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, MsinfoFolderKey);
    }

    // A new folder in the test's folder; with a file name, marktool copied
    // into it under that name.
    std::string makeFolder(const std::string& name, const std::string& toolName = "")
    {
        const std::string folder = m_work + "\\" + name;
        // Makes only the last folder of the path, so a name such as msinfo\MSINFO32.EXE needs
        // msinfo to be there already. EXPECT is used since ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        if (!toolName.empty()) {
            EXPECT_TRUE(CopyFileA(m_markTool.c_str(), (folder + "\\" + toolName).c_str(), TRUE));
        }
        return folder;
    }

    // The runs of marktool in the folder once there are at least count of
    // them, or those there are after 30 s.
    static std::vector<ToolRun> waitForRuns(const std::string& folder, std::size_t count)
    {
        std::vector<ToolRun> runs;
        // The tool is a process of its own and may write its file after StartSysInfo has returned,
        // so the folder is looked at up to 300 times, 100 ms apart. The first look comes without a
        // wait.
        for (auto waited = 0ms; waited < 30s; waited += 100ms) {
            runs = runsIn(folder);
            if (runs.size() >= count) {
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        return runs;
    }

    static std::vector<ToolRun> runsIn(const std::string& folder)
    {
        std::vector<ToolRun> runs;
        WIN32_FIND_DATAA found{};
        // The pattern passes over the .tmp file that marktool is still writing; the .txt name
        // appears only once the file is complete.
        const HANDLE search = FindFirstFileA((folder + "\\ran-*.txt").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            return runs;
        }
        do {
            std::istringstream text(ReadFile(folder + "\\" + found.cFileName));
            ToolRun run;
            // A whole line, because the command line may contain blanks, and in one test ends in
            // hundreds of them.
            std::getline(text, run.CommandLine);
            text >> run.ShowCommand;
            runs.push_back(run);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return runs;
    }

    static void expectStartedOnce(const std::string& folder, const std::string& commandLine)
    {
        const std::vector<ToolRun> runs = waitForRuns(folder, 1);
        // Has to end the function, as front() on an empty vector is undefined. The wait stops at
        // the first run seen, so a second start shows up more surely in StartedCommands, which the
        // callers compare as well.
        ASSERT_EQ(runs.size(), 1u) << "the tool in " << folder << " did not run once";
        EXPECT_EQ(runs.front().CommandLine, commandLine);
        EXPECT_EQ(runs.front().ShowCommand, SW_SHOWNORMAL);
    }

    // A list of one, so comparing it with Messages also shows that the message came just once.
    const std::vector<std::string> Unavailable{"System Information Is Unavailable At This Time"};
    std::string m_work;
    std::string m_markTool;
};

// ---- GetKeyValue on the real registry ----

struct StoredValueCase {
    const char* Name;
    DWORD Type;
    std::string Data;
    bool ExpectedResult;
    std::string ExpectedText;
};

void PrintTo(const StoredValueCase& row, std::ostream* out)
{
    *out << row.Name;
}

// Takes the parameter through WithParamInterface because WineTest already derives from
// testing::Test; TestWithParam would bring in a second one.
class StoredValueTest : public WineTest, public testing::WithParamInterface<StoredValueCase> {};

TEST_P(StoredValueTest, ReadAsText)
{
    const StoredValueCase& row = GetParam();
    WriteValue(MsinfoPathKey, MsinfoPathValue, row.Type, row.Data);
    TestPlatform platform;
    std::string text;

    EXPECT_EQ(GetKeyValue(platform, LocalMachineRoot, MsinfoPathKey, MsinfoPathValue, text), row.ExpectedResult);
    EXPECT_EQ(text, row.ExpectedText);
    EXPECT_EQ(platform.OpenKeys, 0);
}

// The limit of 1024 bytes includes the closing NUL: 1023 characters and a NUL fit, 1024 characters
// fit without one, and 1025 bytes are refused. Dword(1) is stored as 01 00 00 00, and the expected
// "&h001" fits a last 00 being dropped like a string's NUL before the bytes are written out from
// the highest down.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValueTest,
    testing::Values(StoredValueCase{"StringWithNul", REG_SZ, "C:\\Tools\\info.exe\0"s, true, "C:\\Tools\\info.exe"},
                    StoredValueCase{"StringWithoutNul", REG_SZ, "C:\\Tools\\info.exe", true, "C:\\Tools\\info.exe"},
                    StoredValueCase{"StringWithTwoNuls", REG_SZ, "abc\0\0"s, true, "abc\0"s},
                    StoredValueCase{"String1024Bytes", REG_SZ, std::string(1024, 'a'), true, std::string(1024, 'a')},
                    StoredValueCase{"String1024BytesWithNul", REG_SZ, std::string(1023, 'a') + '\0', true,
                                    std::string(1023, 'a')},
                    StoredValueCase{"String1025Bytes", REG_SZ, std::string(1025, 'a'), false, ""},
                    StoredValueCase{"DwordOne", REG_DWORD, Dword(1), true, "&h001"},
                    StoredValueCase{"Dword255", REG_DWORD, Dword(255), true, "&h00FF"},
                    StoredValueCase{"DwordZero", REG_DWORD, Dword(0), true, "&h000"},
                    StoredValueCase{"Dword12345678", REG_DWORD, Dword(0x12345678), true, "&h12345678"},
                    StoredValueCase{"DwordABCD", REG_DWORD, Dword(0x0A0B0C0D), true, "&hABCD"},
                    StoredValueCase{"BinaryGivesNoText", REG_BINARY, "C:\\Tools\\info.exe", true, ""}),
    [](const testing::TestParamInfo<StoredValueCase>& info) { return std::string(info.param.Name); });

TEST_F(WineTest, StringOfSizeZeroRaisesAnError)
{
    // Really stores a value of no bytes: WriteValue checks that the size comes back as 0, so it is
    // the size and not a missing value that raises the error.
    WriteValue(MsinfoPathKey, MsinfoPathValue, REG_SZ, "");
    TestPlatform platform;
    std::string text;

    EXPECT_THROW(GetKeyValue(platform, LocalMachineRoot, MsinfoPathKey, MsinfoPathValue, text), EmptyRegistryValue);
    EXPECT_EQ(platform.OpenKeys, 0);
}

// ---- StartSysInfo ----

TEST_F(WineTest, PathStartedAndFolderNeverRead)
{
    const std::string tool = makeFolder("tool", "info.exe") + "\\info.exe";
    const std::string folder = makeFolder("msinfo", "MSINFO32.EXE");
    WriteValue(MsinfoPathKey, MsinfoPathValue, REG_SZ, tool + '\0');
    WriteValue(MsinfoFolderKey, MsinfoFolderValue, REG_SZ, folder + '\0');
    TestPlatform platform;

    StartSysInfo(platform);

    // What was started, exactly: a wrongly started tool may not have left
    // its file yet when the folder is looked at.
    EXPECT_EQ(platform.StartedCommands, std::vector<std::string>{tool});
    expectStartedOnce(m_work + "\\tool", tool);
    EXPECT_EQ(platform.ReadValues, std::vector<std::string>{"PATH"});
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_EQ(platform.OpenKeys, 0);
    EXPECT_TRUE(runsIn(folder).empty());
}

// The command keeps one of the two NULs; the system reads it only up to
// that NUL, so the tool starts.
TEST_F(WineTest, PathEndingInTwoNulsStarted)
{
    const std::string tool = makeFolder("tool", "info.exe") + "\\info.exe";
    WriteValue(MsinfoPathKey, MsinfoPathValue, REG_SZ, tool + "\0\0"s);
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.StartedCommands, std::vector<std::string>{tool + '\0'});
    // marktool sees its command line without the NUL, since a C string ends there, so it is
    // compared with the bare path.
    expectStartedOnce(m_work + "\\tool", tool);
    EXPECT_TRUE(platform.Messages.empty());
}

// Wine matches file names without regard to case, so msinfo32.exe is found and started, yet
// marktool gets the name in the capitals the launcher used.
TEST_F(WineTest, PathKeyMissingFolderHoldsToolInSmallLetters)
{
    const std::string folder = makeFolder("msinfo", "msinfo32.exe");
    WriteValue(MsinfoFolderKey, MsinfoFolderValue, REG_SZ, folder + '\0');
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.StartedCommands, std::vector<std::string>{folder + "\\MSINFO32.EXE"});
    expectStartedOnce(folder, folder + "\\MSINFO32.EXE");
    EXPECT_EQ(platform.ReadValues, std::vector<std::string>{"MSINFO"});
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_EQ(platform.OpenKeys, 0);
}

TEST_F(WineTest, FolderEndingInBackslashStartedWithTwo)
{
    const std::string folder = makeFolder("msinfo", "MSINFO32.EXE");
    // Stores the folder with one backslash and one NUL; the launcher adds its own backslash, and
    // the system takes the doubled one as a single separator.
    WriteValue(MsinfoFolderKey, MsinfoFolderValue, REG_SZ, folder + "\\\0"s);
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.StartedCommands, std::vector<std::string>{folder + "\\\\MSINFO32.EXE"});
    expectStartedOnce(folder, folder + "\\\\MSINFO32.EXE");
    EXPECT_TRUE(platform.Messages.empty());
}

struct NoToolCase {
    const char* Name;
    bool Hidden;    // MSINFO32.EXE there, but hidden
    bool Directory; // a folder named MSINFO32.EXE
};

void PrintTo(const NoToolCase& row, std::ostream* out)
{
    *out << row.Name;
}

class FolderWithoutToolTest : public WineTest, public testing::WithParamInterface<NoToolCase> {};

TEST_P(FolderWithoutToolTest, ShowsMessageAndStartsNothing)
{
    const NoToolCase& row = GetParam();
    // In the rows that are not hidden another program lies in the folder, so the launcher must
    // look for the name and not for just any program.
    const std::string folder = makeFolder("msinfo", row.Hidden ? "MSINFO32.EXE" : "OTHER.EXE");
    if (row.Hidden) {
        ASSERT_TRUE(SetFileAttributesA((folder + "\\MSINFO32.EXE").c_str(), FILE_ATTRIBUTE_HIDDEN));
    }
    if (row.Directory) {
        makeFolder("msinfo\\MSINFO32.EXE");
    }
    WriteValue(MsinfoFolderKey, MsinfoFolderValue, REG_SZ, folder + '\0');
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.Messages, Unavailable);
    EXPECT_TRUE(platform.StartedCommands.empty());
    EXPECT_EQ(platform.OpenKeys, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderWithoutToolTest,
                         testing::Values(NoToolCase{"NoSuchFile", false, false}, NoToolCase{"HiddenFile", true, false},
                                         NoToolCase{"FolderOfThatName", false, true}),
                         [](const testing::TestParamInfo<NoToolCase>& info) { return std::string(info.param.Name); });

TEST_F(WineTest, PathOfExactly1024BytesStarted)
{
    const std::string tool = makeFolder("tool", "info.exe") + "\\info.exe";
    // The path padded with blanks, stored without a NUL.
    const std::string command = tool + std::string(1024 - tool.size(), ' ');
    WriteValue(MsinfoPathKey, MsinfoPathValue, REG_SZ, command);
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.StartedCommands, std::vector<std::string>{command});
    // The blanks reach the tool as part of its command line, and marktool's file is read back by
    // whole lines, so all 1024 bytes can be compared.
    expectStartedOnce(m_work + "\\tool", command);
    EXPECT_EQ(platform.ReadValues, std::vector<std::string>{"PATH"});
    EXPECT_TRUE(platform.Messages.empty());
}

TEST_F(WineTest, PathOf1025BytesCountsAsMissing)
{
    const std::string tool = makeFolder("tool", "info.exe") + "\\info.exe";
    const std::string folder = makeFolder("msinfo", "MSINFO32.EXE");
    // One blank more than the limit allows. Cut off at 1024 bytes the command would still run, so
    // the check below that this tool left no file shows that the value was not used at all.
    WriteValue(MsinfoPathKey, MsinfoPathValue, REG_SZ, tool + std::string(1025 - tool.size(), ' '));
    WriteValue(MsinfoFolderKey, MsinfoFolderValue, REG_SZ, folder + '\0');
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.StartedCommands, std::vector<std::string>{folder + "\\MSINFO32.EXE"});
    expectStartedOnce(folder, folder + "\\MSINFO32.EXE");
    EXPECT_EQ(platform.ReadValues, (std::vector<std::string>{"PATH", "MSINFO"}));
    EXPECT_TRUE(runsIn(m_work + "\\tool").empty());
    EXPECT_EQ(platform.OpenKeys, 0);
}

TEST_F(WineTest, PathOfSizeZeroShowsMessageWithoutReadingFolder)
{
    // A working tool in the folder, so the message shows that a PATH of size zero ends the search
    // and not that there was nothing to start.
    const std::string folder = makeFolder("msinfo", "MSINFO32.EXE");
    WriteValue(MsinfoPathKey, MsinfoPathValue, REG_SZ, "");
    WriteValue(MsinfoFolderKey, MsinfoFolderValue, REG_SZ, folder + '\0');
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.Messages, Unavailable);
    EXPECT_EQ(platform.ReadValues, std::vector<std::string>{"PATH"});
    EXPECT_TRUE(platform.StartedCommands.empty());
    EXPECT_EQ(platform.OpenKeys, 0);
}

// The read succeeds and gives "&h001", which is then started like any command. As the folder's
// tool would have worked, the single read of PATH shows that a failed start does not lead on to
// it.
TEST_F(WineTest, PathDwordStartedAsHexTextAndFails)
{
    const std::string folder = makeFolder("msinfo", "MSINFO32.EXE");
    WriteValue(MsinfoPathKey, MsinfoPathValue, REG_DWORD, Dword(1));
    WriteValue(MsinfoFolderKey, MsinfoFolderValue, REG_SZ, folder + '\0');
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.StartedCommands, std::vector<std::string>{"&h001"});
    EXPECT_EQ(platform.Messages, Unavailable);
    EXPECT_EQ(platform.ReadValues, std::vector<std::string>{"PATH"});
    EXPECT_EQ(platform.OpenKeys, 0);
}

TEST_F(WineTest, PathOfOtherTypeStartsEmptyCommandAndFails)
{
    WriteValue(MsinfoPathKey, MsinfoPathValue, REG_BINARY, "C:\\Tools\\info.exe");
    TestPlatform platform;

    StartSysInfo(platform);

    // One empty command, not an empty list: the type gives no text, but the read counts as done,
    // so a start is still tried.
    EXPECT_EQ(platform.StartedCommands, std::vector<std::string>{""});
    EXPECT_EQ(platform.Messages, Unavailable);
}

TEST_F(WineTest, MissingProgramShowsMessage)
{
    WriteValue(MsinfoPathKey, MsinfoPathValue, REG_SZ, m_work + "\\missing.exe\0"s);
    TestPlatform platform;

    StartSysInfo(platform);

    EXPECT_EQ(platform.StartedCommands, std::vector<std::string>{m_work + "\\missing.exe"});
    EXPECT_EQ(platform.Messages, Unavailable);
}

TEST_F(WineTest, EveryClickStartsAnotherCopy)
{
    const std::string tool = makeFolder("tool", "info.exe") + "\\info.exe";
    WriteValue(MsinfoPathKey, MsinfoPathValue, REG_SZ, tool + '\0');
    TestPlatform platform;

    StartSysInfo(platform);
    StartSysInfo(platform);

    EXPECT_EQ(platform.StartedCommands, (std::vector<std::string>{tool, tool}));
    // Each run writes a file named after its own process id, which keeps the two copies apart.
    // Waiting for two matters, as the second may finish later.
    EXPECT_EQ(waitForRuns(m_work + "\\tool", 2).size(), 2u);
    EXPECT_TRUE(platform.Messages.empty());
}

} // namespace
