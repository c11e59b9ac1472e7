// metatag-compose's command line: each command's help and usage errors, and
// the older option forms, each of which must do exactly what its command
// does.
#include "compose/cli/tests/runcompose.h"
#include "compose/testsupport/foldersnapshot.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Needs no length check: compare stops at the end of the text, so a text shorter than the start
// compares unequal.
bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The sizes are compared first because the subtraction is unsigned: for "ab" and "abc", 2 - 3
    // would wrap to a huge position and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Its title is none of those in the JSON below, so applying any of that JSON to a page has
// something to change.
const std::string Page = "<!DOCTYPE html>\n<html><head>\n<title>Old</title>\n</head><body><p>Text</p></body></html>\n";

// A folder with a site of two pages, the site file for them, one page's
// JSON, and a site of blocks for export.
void WriteFixture(const fs::path& dir)
{
    WriteFile(dir / "www" / "index.html", Page);
    WriteFile(dir / "www" / "about" / "team.html", Page);
    WriteFile(dir / "site.json", R"([{"file": "index.html", "title": "Home", "description": "Our shop"},
                                     {"file": "about/team.html", "title": "Team", "author": "Web Team"}])");
    // A single object without "file", for the cases that name the page on the command line; the
    // entries of site.json name their own.
    WriteFile(dir / "page.json", R"({"title": "Home", "robots": "INDEX,FOLLOW"})");
    WriteFile(dir / "blocks.json", R"([{"name": "index", "title": "Home"}, {"name": "team", "title": "Team"}])");
    // A block named index exported to kept meets this file: OutDirRefused expects status 2 without
    // --force, OutDirForce status 1 with it.
    WriteFile(dir / "kept" / "index.head.html", "an old block");
}

// One row: two argument lists that are run on identical folders and must agree. Name becomes part
// of the test's name, so it must be unique and made of letters, digits and underscores.
struct OlderForm {
    const char* Name;
    std::vector<std::string> Older;
    std::vector<std::string> Command;
    // Carries the JSON where the arguments name no input file, as in IntoDirLf; empty where a file
    // is named or, as for Audit, none is needed.
    std::string Input; // standard input
    int Status;        // what both give
};

// The paths are relative, so that the same arguments work in either copy of the fixture. The rows
// also vary where an option stands: --check comes before --into-dir in one and after --into in
// another.
const OlderForm OlderFormCases[]{
    {"IntoDir", {"--into-dir", "www", "site.json"}, {"apply", "--quiet", "www", "site.json"}, "", 0},
    {"CheckIntoDir", {"--check", "--into-dir", "www", "site.json"}, {"check", "www", "site.json"}, "", 3},
    {"IntoDirLf",
     {"--lf", "--into-dir", "www"},
     {"apply", "--lf", "--quiet", "www"},
     R"([{"file": "index.html", "title": "A"}])",
     0},
    {"Into",
     {"--into", "www/index.html", "page.json"},
     {"apply", "--quiet", "--page", "www/index.html", "page.json"},
     "",
     0},
    {"CheckInto",
     {"--into", "www/index.html", "--check"},
     {"check", "--page", "www/index.html"},
     R"({"title": "Home"})",
     3},
    {"OutDir", {"--out-dir", "heads", "blocks.json"}, {"export", "heads", "blocks.json"}, "", 0},
    {"OutDirForce", {"--force", "--out-dir", "kept"}, {"export", "kept", "--force"}, R"([{"name": "index"}])", 1},
    {"OutDirRefused", {"--out-dir", "kept", "blocks.json"}, {"export", "kept", "blocks.json"}, "", 2},
    {"Audit",
     {"--audit", "www", "--json", "--title-chars", "3"},
     {"audit", "www", "--json", "--title-chars", "3"},
     "",
     3},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OlderForm; failures then show the row's name instead of its bytes.
void PrintTo(const OlderForm& form, std::ostream* out)
{
    *out << form.Name;
}

class OlderForms : public testing::TestWithParam<OlderForm> {};

// The same folder, the same standard input: the same status, output,
// messages and files, to the byte (apply with --quiet: the older forms never
// said what they did).
TEST_P(OlderForms, DoExactlyWhatTheirCommandDoes)
{
    const OlderForm& form = GetParam();
    const fs::path dir = FreshWorkDir();
    // Two copies, so that neither run sees what the other wrote; sharing one folder would leave
    // the second run with pages already changed.
    WriteFixture(dir / "older");
    WriteFixture(dir / "command");
    // Taken from one copy, since both start out the same; the last check uses it to tell whether
    // the run changed a file.
    const auto before = Snapshot(dir / "command");

    const ProcessResult older = RunCompose(dir / "older", form.Older, form.Input);
    const ProcessResult command = RunCompose(dir / "command", form.Command, form.Input);
    // Just the command is held to the row's status and the older form to the command, so a failure
    // shows whether the expectation or the agreement broke.
    EXPECT_EQ(command.ExitStatus, form.Status) << command.Err;
    EXPECT_EQ(older.ExitStatus, command.ExitStatus) << older.Err;
    EXPECT_EQ(older.Out, command.Out);
    EXPECT_EQ(older.Err, command.Err);
    EXPECT_EQ(Snapshot(dir / "older"), Snapshot(dir / "command"));
    // Each did its job: wrote, or showed what it found, or refused.
    EXPECT_TRUE(Snapshot(dir / "command") != before || !command.Out.empty() || form.Status == 2);
}

// The generator makes names such as CommandLine/OlderForms.DoExactlyWhatTheirCommandDoes/IntoDir,
// by which a single row can be run.
INSTANTIATE_TEST_SUITE_P(CommandLine, OlderForms, testing::ValuesIn(OlderFormCases),
                         [](const testing::TestParamInfo<OlderForm>& info) { return std::string(info.param.Name); });

// Has and HasNot are searched as plain substrings of the whole help, descriptions included. An
// entry of HasNot must therefore not begin one of the command's own options: "--base" would be
// found in "--base-url URL".
struct HelpCase {
    const char* Command;
    std::vector<std::string> Has;
    std::vector<std::string> HasNot; // the options of other commands
};

void PrintTo(const HelpCase& c, std::ostream* out)
{
    *out << c.Command;
}

class CommandHelp : public testing::TestWithParam<HelpCase> {};

TEST_P(CommandHelp, NamesTheCommandAndOnlyItsOwnOptions)
{
    const HelpCase& c = GetParam();
    const ProcessResult result = RunCompose(FreshWorkDir(), {c.Command, "--help"});
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    // For apply this looks for "Usage: metatag-compose apply [OPTIONS]". The first literal is made
    // a std::string because two character pointers cannot be added.
    EXPECT_NE(result.Out.find(std::string("Usage: metatag-compose ") + c.Command + " [OPTIONS]"), std::string::npos)
        << result.Out;
    for (const std::string& part : c.Has)
        EXPECT_NE(result.Out.find(part), std::string::npos) << part << " in\n" << result.Out;
    for (const std::string& part : c.HasNot)
        EXPECT_EQ(result.Out.find(part), std::string::npos) << part << " in\n" << result.Out;
}

// The command doubles as the test's name, so a second row for the same command would clash; extend
// its lists instead. Entries such as "--page PAGE" pin the placeholder of the value along with the
// option.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandHelp,
    testing::Values(
        HelpCase{"apply", {"ROOT", "SITE", "--page PAGE", "--lf", "--quiet"}, {"--force", "--json", "--out-dir"}},
        HelpCase{"check", {"ROOT", "SITE", "--page PAGE", "--lf", "--quiet", "exit 3"}, {"--force", "--json"}},
        HelpCase{"export", {"DIR", "SITE", "--force", "--lf"}, {"--page", "--json", "--into"}},
        HelpCase{"audit",
                 {"ROOT", "--json", "--report FILE", "--base-url URL", "--title-px", "--description-px",
                  "--title-chars", "--description-chars", "--fail-on SEVERITY", "--exclude GLOB", "--baseline FILE",
                  "--write-baseline FILE", "--site SITE"},
                 {"--page", "--force", "--lf", "--audit"}},
        HelpCase{"sitemap",
                 {"ROOT", "--base-url URL", "--site SITE", "--dates FILE", "--check"},
                 {"--page", "--force", "--json", "--lf"}},
        HelpCase{"extract", {"ROOT", "--base-url URL", "-o,--output FILE", "--quiet"}, {"--page", "--force", "--lf"}}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.Command); });

TEST(CommandLine, TheProgramsHelpListsTheCommandsAndHidesTheOlderForms)
{
    const ProcessResult result = RunCompose(FreshWorkDir(), {"--help"});
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_TRUE(StartsWith(result.Out, "Composes the HTML head block")) << result.Out;
    // The line break, the indent and the space after the name tie the match to a line of the
    // command list, so that "check" in running text does not count.
    for (const char* command :
         {"\n  extract ", "\n  apply ", "\n  check ", "\n  export ", "\n  audit ", "\n  sitemap "})
        EXPECT_NE(result.Out.find(command), std::string::npos) << command;
    // The program still takes these in its older forms, as the OlderForms rows show; they are
    // merely absent from its help.
    for (const char* older : {"--into-dir ", "--out-dir DIR", "--json", "--force"})
        EXPECT_EQ(result.Out.find(older), std::string::npos) << older;
}

// Command is kept apart from Arguments because it need not come first: {"--lf", "apply", ...} must
// still be reported under apply.
struct UsageCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Command; // the command the message names
    const char* Says;
};

void PrintTo(const UsageCase& c, std::ostream* out)
{
    *out << c.Name;
}

class CommandUsage : public testing::TestWithParam<UsageCase> {};

// Status 2, nothing read or written, one message that names the command and
// where its help is.
TEST_P(CommandUsage, IsRefusedNamingTheCommand)
{
    const UsageCase& c = GetParam();
    const fs::path dir = FreshWorkDir();
    WriteFixture(dir);
    const auto before = Snapshot(dir);
    // Usable JSON waits on standard input, so that a command line wrongly let through would have
    // data to act on and could show up in the status, the output or the snapshot.
    const ProcessResult result = RunCompose(dir, c.Arguments, R"([{"file": "index.html", "title": "A"}])");
    const std::string command = std::string("metatag-compose ") + c.Command;
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Out, "");
    // The colon right after the command's name makes this fail when the message names just the
    // program.
    EXPECT_TRUE(StartsWith(result.Err, command + ": ")) << result.Err;
    EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
    // The leading line break requires the pointer to the help to be a line of its own after the
    // message, and the match at the end allows nothing after it.
    EXPECT_TRUE(EndsWith(result.Err, "\nRun '" + command + " --help' for more information.\n")) << result.Err;
    EXPECT_EQ(Snapshot(dir), before);
}

// Says holds the part of the message that identifies the cause, often the offending argument. The
// two sitemap rows cover both sides of one rule in AddSitemapCommand: with neither source of the
// URL its callback throws, and with both the exclusion between the options refuses them.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandUsage,
    testing::Values(
        UsageCase{"ApplyWithoutRoot", {"apply"}, "apply", "ROOT is required"},
        UsageCase{"CheckWithoutRoot", {"check", "--lf"}, "check", "ROOT is required"},
        UsageCase{"ApplyWithAThirdArgument", {"apply", "www", "site.json", "more.json"}, "apply", "more.json"},
        UsageCase{
            "APageWithTwoFiles", {"apply", "--page", "www/index.html", "page.json", "site.json"}, "apply", "site.json"},
        UsageCase{"ExportWithoutFolder", {"export"}, "export", "DIR is required"},
        UsageCase{"AuditWithoutRoot", {"audit", "--json"}, "audit", "ROOT is required"},
        UsageCase{"AnotherCommandsOption", {"export", "heads", "--json"}, "export", "--json"},
        UsageCase{"AnOptionOfTheOlderForms", {"audit", "www", "--force"}, "audit", "--force"},
        UsageCase{"ALimitOfZero", {"audit", "www", "--title-px", "0"}, "audit", "--title-px"},
        UsageCase{"LfBeforeTheCommand", {"--lf", "apply", "www", "site.json"}, "apply", "--lf"},
        UsageCase{
            "AnOlderFormBeforeTheCommand", {"--into-dir", "www", "check", "www", "site.json"}, "check", "older form"},
        UsageCase{"AFileBeforeTheCommand", {"page.json", "export", "heads"}, "export", "FILE"},
        UsageCase{"ASitemapWithoutItsUrl", {"sitemap", "www"}, "sitemap", "--base-url or --site"},
        UsageCase{"ASitemapWithTwoUrls",
                  {"sitemap", "www", "--base-url", "https://example.com/", "--site", "site.json"},
                  "sitemap",
                  "excludes"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.Name); });

} // namespace
