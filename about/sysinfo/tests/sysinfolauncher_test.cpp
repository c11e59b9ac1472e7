/*
 * Runs GetKeyValue and StartSysInfo on a FakePlatform whose registry values, refused keys, files
 * and startable programs are plain data. In the table tests a row fills the fake, the launcher
 * runs once, and its result or the recorded reads, starts and messages are compared exactly. A
 * shared check then requires that the keys were closed and were opened with one fixed access mask.
 * Two single tests cover an exception and a second run on the same platform. The fake must be
 * filled before the call.
 */
#include "about/sysinfo/sysinfolauncher.h"

#include "fakeplatform.h"
#include "lookedupkeys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

constexpr char TestKey[] = "SOFTWARE\\Test";
constexpr char TestValue[] = "Value";

// To be called once the launcher has returned or thrown. The first two checks catch different
// mistakes: a forgotten close leaves a handle in the set, while closing one handle twice raises
// BadCloses.
void ExpectEveryKeyClosedAndReadOnly(const FakePlatform& platform)
{
    EXPECT_TRUE(platform.OpenHandles.empty()) << "a key was left open";
    EXPECT_EQ(platform.BadCloses, 0) << "a key was closed that was not open";
    for (const std::uint32_t mask : platform.AccessMasks) {
        // Compared as a whole, so one right too many fails just like one missing.
        EXPECT_EQ(mask, 0x20019u);
    }
}

// ---- GetKeyValue ----

struct KeyValueCase {
    const char* Name;
    std::vector<FakeValue> Values;
    bool Refused = false;
    // What the caller's string holds before the call. The "stale" rows show that a failed read
    // empties it; "as it came" shows that a value of another type leaves it alone and still counts
    // as read.
    std::string KeyValIn;
    bool ExpectedResult = false;
    std::string ExpectedKeyVal;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeyValueCase. Without it a failing row is printed as raw bytes.
void PrintTo(const KeyValueCase& row, std::ostream* out)
{
    *out << row.Name;
}

// The data is a std::string because NULs in it count: "abc\0\0"s is five bytes, while a literal
// without the s suffix ends before its first NUL.
FakeValue TestData(std::uint32_t type, std::string data)
{
    return {TestKey, TestValue, type, std::move(data)};
}

class GetKeyValueTest : public testing::TestWithParam<KeyValueCase> {};

TEST_P(GetKeyValueTest, ReadsValueAsText)
{
    const KeyValueCase& row = GetParam();
    FakePlatform platform;
    platform.Values = row.Values;
    if (row.Refused) {
        platform.RefusedKeys.insert(TestKey);
    }
    std::string keyVal = row.KeyValIn;

    const bool result = GetKeyValue(platform, LocalMachineRoot, TestKey, TestValue, keyVal);

    EXPECT_EQ(result, row.ExpectedResult);
    EXPECT_EQ(keyVal, row.ExpectedKeyVal);
    ExpectEveryKeyClosedAndReadOnly(platform);
}

// The rows fit one order of steps for strings and DWORDs alike: a single NUL byte at the end is
// dropped first, then the rest becomes text. So "abc" with two NULs keeps one. A DWORD is written
// from its highest byte down, each in hex without a leading zero: 255 is stored as FF 00 00 00,
// loses the last 00 and gives 0, 0, FF, hence "&h00FF"; 0x0A0B0C0D ends in 0A, loses nothing and
// gives "&hABCD".
INSTANTIATE_TEST_SUITE_P(
    Cases, GetKeyValueTest,
    testing::Values(
        KeyValueCase{"StringLosesItsTerminatingNul",
                     {TestData(1, "C:\\Tools\\info.exe\0"s)},
                     false,
                     "",
                     true,
                     "C:\\Tools\\info.exe"},
        KeyValueCase{"StringWithoutNulKeepsAllItsCharacters",
                     {TestData(1, "C:\\Tools\\info.exe")},
                     false,
                     "",
                     true,
                     "C:\\Tools\\info.exe"},
        KeyValueCase{"StringEndingInTwoNulsKeepsOne", {TestData(1, "abc\0\0"s)}, false, "", true, "abc\0"s},
        KeyValueCase{"StringOfOnlyANulIsEmpty", {TestData(1, "\0"s)}, false, "", true, ""},
        KeyValueCase{"StringBytesPassUnchanged", {TestData(1, "C:\\Caf\xE9\0"s)}, false, "", true, "C:\\Caf\xE9"},
        KeyValueCase{"DwordOne", {TestData(4, "\x01\x00\x00\x00"s)}, false, "", true, "&h001"},
        KeyValueCase{"Dword255", {TestData(4, "\xFF\x00\x00\x00"s)}, false, "", true, "&h00FF"},
        KeyValueCase{"DwordZero", {TestData(4, "\x00\x00\x00\x00"s)}, false, "", true, "&h000"},
        KeyValueCase{"Dword12345678", {TestData(4, "\x78\x56\x34\x12"s)}, false, "", true, "&h12345678"},
        KeyValueCase{"DwordBytesWithoutLeadingZeros", {TestData(4, "\x0D\x0C\x0B\x0A"s)}, false, "", true, "&hABCD"},
        KeyValueCase{"OtherTypeGivesNoText", {TestData(2, "C:\\Tools\\info.exe\0"s)}, false, "", true, ""},
        KeyValueCase{
            "OtherTypeLeavesTextAsItCame", {TestData(3, "\x01\x02"s)}, false, "as it came", true, "as it came"},
        KeyValueCase{"DataOfExactly1024BytesIsRead",
                     {TestData(1, std::string(1024, 'a'))},
                     false,
                     "",
                     true,
                     std::string(1024, 'a')},
        KeyValueCase{"DataOf1025BytesIsNotRead", {TestData(1, std::string(1025, 'a'))}, false, "stale", false, ""},
        KeyValueCase{"MissingValue", {FakeValue{TestKey, "Other", 1, "x"}}, false, "stale", false, ""},
        KeyValueCase{"MissingKey", {}, false, "stale", false, ""},
        KeyValueCase{
            "RefusedKeyFailsLikeAMissingOne", {TestData(1, "C:\\Tools\\info.exe\0"s)}, true, "stale", false, ""}),
    [](const testing::TestParamInfo<KeyValueCase>& info) { return std::string(info.param.Name); });

// A size of zero is neither a missing value nor an empty text: it throws, whereas a lone NUL reads
// as "". The key is open by then and has to be closed on the exception's way out too.
TEST(GetKeyValue, ValueOfSizeZeroRaisesAnErrorAndClosesTheKey)
{
    FakePlatform platform;
    platform.Values = {TestData(1, "")};
    std::string keyVal;

    EXPECT_THROW(GetKeyValue(platform, LocalMachineRoot, TestKey, TestValue, keyVal), EmptyRegistryValue);
    // Shows that a key was opened before the error; otherwise the check for closed keys would hold
    // without having tested anything.
    EXPECT_EQ(platform.OpenedKeys.size(), 1u);
    ExpectEveryKeyClosedAndReadOnly(platform);
}

// ---- StartSysInfo ----

const std::string Tool = "C:\\Tools\\sysinfo.exe";
// These strings are built at program start in the order written, so Folder must stay above
// FolderTool, and Tool above Tool1024.
const std::string Folder = "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo";
// Commands are compared letter by letter, so the capitals count: the launcher adds this very name,
// whatever letters the file has.
const std::string FolderTool = Folder + "\\MSINFO32.EXE";

FakeValue PathValue(std::uint32_t type, std::string data)
{
    return {MsinfoPathKey, MsinfoPathValue, type, std::move(data)};
}

FakeValue FolderValue(std::string data)
{
    return {MsinfoFolderKey, MsinfoFolderValue, RegistryStringType, std::move(data)};
}

struct LauncherCase {
    const char* Name;
    std::vector<FakeValue> Values;
    std::set<std::string> RefusedKeys;
    // Files that can be found, as opposed to Programs, which can be started:
    // FolderToolDoesNotStart has the file only, so the start is tried and fails.
    std::set<std::string> PlainFiles;
    std::set<std::string> Programs;
    // Value names in the order they were asked for. A key that does not open gives no entry, a
    // value missing from an open key does: compare {"MSINFO"} with {"PATH", "MSINFO"}.
    std::vector<std::string> ExpectedReads;
    // Starts that were tried, failed ones included, so a row can expect both a command and a
    // message.
    std::vector<std::string> ExpectedStarts;
    bool ExpectMessage = false;
};

void PrintTo(const LauncherCase& row, std::ostream* out)
{
    *out << row.Name;
}

class StartSysInfoTest : public testing::TestWithParam<LauncherCase> {};

TEST_P(StartSysInfoTest, StartsToolOrShowsMessage)
{
    const LauncherCase& row = GetParam();
    FakePlatform platform;
    platform.Values = row.Values;
    platform.RefusedKeys = row.RefusedKeys;
    platform.PlainFiles = row.PlainFiles;
    platform.Programs = row.Programs;

    StartSysInfo(platform);

    EXPECT_EQ(platform.ReadValues, row.ExpectedReads);
    EXPECT_EQ(platform.StartedCommands, row.ExpectedStarts);
    const std::vector<std::string> expectedMessages = row.ExpectMessage
        ? std::vector<std::string>{"System Information Is Unavailable At This Time"}
        : std::vector<std::string>{};
    EXPECT_EQ(platform.Messages, expectedMessages);
    ExpectEveryKeyClosedAndReadOnly(platform);
}

// A 1024-byte command: the tool's path padded with blanks.
const std::string Tool1024 = Tool + std::string(1024 - Tool.size(), ' ');

// The folder stands in for a PATH that could not be read, not for one that could not be started. A
// missing key or value, a refused key and 1025 bytes lead on to MSINFO. A failed start, a DWORD's
// text and an empty command end in the message, although those rows hold a folder tool that would
// start. Size zero ends there too, with no start tried. The folder's text gets a backslash in any
// event, hence the doubled one.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartSysInfoTest,
    testing::Values(
        LauncherCase{"PathStartedAndFolderNeverRead",
                     {PathValue(1, Tool + '\0'), FolderValue(Folder + '\0')},
                     {},
                     {FolderTool},
                     {Tool, FolderTool},
                     {"PATH"},
                     {Tool},
                     false},
        LauncherCase{"PathKeyMissingFolderHoldsToolInSmallLetters",
                     {FolderValue(Folder + '\0')},
                     {},
                     {"c:\\program files\\common files\\microsoft shared\\msinfo\\msinfo32.exe"},
                     {FolderTool},
                     {"MSINFO"},
                     {FolderTool},
                     false},
        LauncherCase{"PathValueMissingFromItsKey",
                     {FakeValue{MsinfoPathKey, "Other", 1, Tool + '\0'}, FolderValue(Folder + '\0')},
                     {},
                     {FolderTool},
                     {Tool, FolderTool},
                     {"PATH", "MSINFO"},
                     {FolderTool},
                     false},
        LauncherCase{"FolderWithoutTool",
                     {FolderValue(Folder + '\0')},
                     {},
                     {Folder + "\\OTHER.EXE"},
                     {FolderTool},
                     {"MSINFO"},
                     {},
                     true},
        LauncherCase{"FolderEndingInBackslashGivesTwo",
                     {FolderValue("C:\\MSInfo\\\0"s)},
                     {},
                     {"C:\\MSInfo\\\\MSINFO32.EXE"},
                     {"C:\\MSInfo\\\\MSINFO32.EXE"},
                     {"MSINFO"},
                     {"C:\\MSInfo\\\\MSINFO32.EXE"},
                     false},
        LauncherCase{
            "PathWithoutNulKeepsAllItsCharacters", {PathValue(1, Tool)}, {}, {}, {Tool}, {"PATH"}, {Tool}, false},
        // One NUL stays at the end of the command, which the system reads
        // only up to that NUL: the tool starts.
        LauncherCase{"PathEndingInTwoNulsKeepsOneAndStarts",
                     {PathValue(1, Tool + "\0\0"s), FolderValue(Folder + '\0')},
                     {},
                     {FolderTool},
                     {Tool, FolderTool},
                     {"PATH"},
                     {Tool + '\0'},
                     false},
        LauncherCase{
            "PathOfExactly1024BytesStarted", {PathValue(1, Tool1024)}, {}, {}, {Tool1024}, {"PATH"}, {Tool1024}, false},
        LauncherCase{"PathOf1025BytesCountsAsMissing",
                     {PathValue(1, Tool1024 + ' '), FolderValue(Folder + '\0')},
                     {},
                     {FolderTool},
                     {Tool1024, Tool1024 + ' ', FolderTool},
                     {"PATH", "MSINFO"},
                     {FolderTool},
                     false},
        LauncherCase{"PathOfSizeZeroShowsMessageWithoutReadingFolder",
                     {PathValue(1, ""), FolderValue(Folder + '\0')},
                     {},
                     {FolderTool},
                     {FolderTool},
                     {"PATH"},
                     {},
                     true},
        LauncherCase{
            "FolderOfSizeZero", {FolderValue("")}, {}, {"\\MSINFO32.EXE"}, {"\\MSINFO32.EXE"}, {"MSINFO"}, {}, true},
        LauncherCase{"PathDwordStartedAsHexText",
                     {PathValue(4, "\x01\x00\x00\x00"s), FolderValue(Folder + '\0')},
                     {},
                     {FolderTool},
                     {FolderTool},
                     {"PATH"},
                     {"&h001"},
                     true},
        LauncherCase{"PathOfOtherTypeStartsEmptyCommand",
                     {PathValue(2, Tool + '\0'), FolderValue(Folder + '\0')},
                     {},
                     {FolderTool},
                     {Tool, FolderTool},
                     {"PATH"},
                     {""},
                     true},
        LauncherCase{"PathKeyRefusedFailsLikeMissing",
                     {PathValue(1, Tool + '\0'), FolderValue(Folder + '\0')},
                     {MsinfoPathKey},
                     {FolderTool},
                     {Tool, FolderTool},
                     {"MSINFO"},
                     {FolderTool},
                     false},
        LauncherCase{"BothKeysRefused",
                     {PathValue(1, Tool + '\0'), FolderValue(Folder + '\0')},
                     {MsinfoPathKey, MsinfoFolderKey},
                     {FolderTool},
                     {Tool, FolderTool},
                     {},
                     {},
                     true},
        LauncherCase{"PathProgramDoesNotStartAndFolderNotTried",
                     {PathValue(1, Tool + '\0'), FolderValue(Folder + '\0')},
                     {},
                     {FolderTool},
                     {FolderTool},
                     {"PATH"},
                     {Tool},
                     true},
        LauncherCase{"FolderToolDoesNotStart",
                     {FolderValue(Folder + '\0')},
                     {},
                     {FolderTool},
                     {},
                     {"MSINFO"},
                     {FolderTool},
                     true},
        LauncherCase{"EmptyRegistry", {}, {}, {}, {}, {}, {}, true}),
    [](const testing::TestParamInfo<LauncherCase>& info) { return std::string(info.param.Name); });

// Nothing is remembered between calls: the second reads PATH again and starts the tool without
// regard to the first copy.
TEST(StartSysInfo, EveryClickStartsAnotherCopy)
{
    FakePlatform platform;
    platform.Values = {PathValue(1, Tool + '\0')};
    platform.Programs = {Tool};

    StartSysInfo(platform);
    StartSysInfo(platform);

    EXPECT_EQ(platform.StartedCommands, (std::vector<std::string>{Tool, Tool}));
    EXPECT_EQ(platform.ReadValues, (std::vector<std::string>{"PATH", "PATH"}));
    EXPECT_TRUE(platform.Messages.empty());
    ExpectEveryKeyClosedAndReadOnly(platform);
}

} // namespace
