// metatag-compose apply (a site, and --page) as a user runs it: the tags go into
// pages that exist, a second run changes nothing, check shows the drift and
// writes nothing, and a page that cannot take the tags leaves every page of
// the run as it was.
#include "compose/testsupport/addresssanitizer.h"
#include "compose/testsupport/foldersnapshot.h"
#include "compose/testsupport/pausedrun.h"
#include "compose/testsupport/tmpfsmount.h"
#include "compose/testsupport/workdir.h"
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using namespace std::string_literals;

const std::string Page = "<!DOCTYPE html>\n"
                         "<html>\n"
                         "  <head>\n"
                         "    <meta charset=\"utf-8\">\n"
                         "    <title>Old</title>\n"
                         "  </head>\n"
                         "  <body>\n"
                         "    <p>Welcome</p>\n"
                         "  </body>\n"
                         "</html>\n";

const std::string Merged = "<!DOCTYPE html>\n"
                           "<html>\n"
                           "  <head>\n"
                           "    <meta charset=\"utf-8\">\n"
                           "    <title>Home</title>\n"
                           "    <meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
                           "  </head>\n"
                           "  <body>\n"
                           "    <p>Welcome</p>\n"
                           "  </body>\n"
                           "</html>\n";

const std::string PageJson = R"({"title":"Home","robots":"INDEX,FOLLOW"})";

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& text, unsigned mode = 0644)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    ASSERT_TRUE(out) << path;
    fs::permissions(path, fs::perms(mode));
}

// The program run with those arguments and standard input.
ProcessResult Compose(std::vector<std::string> arguments, const std::string& input = {},
                      const std::string& program = COMPOSE_PROGRAM)
{
    arguments.insert(arguments.begin(), program);
    ProcessOptions options;
    options.Input = input;
    return RunProcess(arguments, options);
}

// A path quoted as the program's messages quote it.
std::string QuotedPath(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

int LineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct stat Status(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Applies a diff that check wrote to the files below `dir` with patch, as
// a user would; patch's own output when it fails.
std::string ApplyPatch(const fs::path& dir, const std::string& diff)
{
    ProcessOptions options;
    options.Input = diff;
    options.WorkingDirectory = dir.string();
    const ProcessResult result =
        RunProcess({"patch", "-p1", "--batch", "--forward", "--no-backup-if-mismatch"}, options);
    return result.ExitStatus == 0 ? std::string() : "patch failed: " + result.Out + result.Err;
}

bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

bool RequireAll()
{
    const char* requireAll = std::getenv("METATAG_TEST_REQUIRE_ALL");
    return requireAll != nullptr && std::string_view(requireAll) == "1";
}

TEST(ComposeInto, PutsTheTagsIntoThePageKeepingItsModeAndChangesNothingTheSecondTime)
{
    const fs::path dir = FreshWorkDir();
    const fs::path page = dir / "index.html";
    WriteFile(page, Page, 0640);

    const ProcessResult first = Compose({"apply", "--quiet", "--page", page.string()}, PageJson);
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_EQ(first.Out, "");
    EXPECT_EQ(first.Err, "");
    EXPECT_EQ(Contents(page), Merged);
    EXPECT_EQ(fs::status(page).permissions(), fs::perms(0640));

    const ProcessResult check = Compose({"check", "--page", page.string(), "-"}, PageJson);
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    EXPECT_EQ(check.Out, "");
    EXPECT_EQ(Compose({"apply", "--page", page.string()}, PageJson).ExitStatus, 0);
    EXPECT_EQ(Contents(page), Merged);
    EXPECT_EQ(Snapshot(dir).size(), 1U) << "something left beside the page";
}

TEST(ComposeInto, CheckShowsTheDiffExitsThreeAndWritesNothing)
{
    const fs::path dir = FreshWorkDir();
    WriteFile(dir / "index.html", Page);
    const auto before = Snapshot(dir);

    ProcessOptions options;
    options.Input = PageJson;
    options.WorkingDirectory = dir.string();
    const ProcessResult check = RunProcess({COMPOSE_PROGRAM, "check", "--page", "index.html"}, options);
    EXPECT_EQ(check.ExitStatus, 3) << check.Err;
    EXPECT_EQ(check.Out,
              "--- a/index.html\n"
              "+++ b/index.html\n"
              "@@ -2,7 +2,8 @@\n"
              " <html>\n"
              "   <head>\n"
              "     <meta charset=\"utf-8\">\n"
              "-    <title>Old</title>\n"
              "+    <title>Home</title>\n"
              "+    <meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
              "   </head>\n"
              "   <body>\n"
              "     <p>Welcome</p>\n");
    EXPECT_EQ(check.Err, "");
    EXPECT_EQ(Snapshot(dir), before);

    // The diff applied gives what apply writes.
    EXPECT_EQ(ApplyPatch(dir, check.Out), "");
    EXPECT_EQ(Contents(dir / "index.html"), Merged);
}

struct Refusal {
    const char* Name;
    std::string Page; // written to index.html unless empty
    std::string Json;
    std::string Message;              // a part of the one line on standard error
    bool OlderFormsOnly = false;      // refused by --into and --check --into, whose values are HTML
    const char* LinkedPage = nullptr; // where given, Page is written there and index.html links to it
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.Name;
}

class RefusedPages : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedPages, ExitTwoWithOneLineAndThePageAsItWas)
{
    const Refusal& refusal = GetParam();
    const fs::path dir = FreshWorkDir();
    if (refusal.LinkedPage) {
        WriteFile(dir / refusal.LinkedPage, refusal.Page);
        fs::create_symlink(refusal.LinkedPage, dir / "index.html");
    } else if (!refusal.Page.empty())
        WriteFile(dir / "index.html", refusal.Page);
    else
        fs::create_directory(dir / "index.html");
    const auto before = Snapshot(dir);
    const std::vector<std::vector<std::string>> commands = refusal.OlderFormsOnly
        ? std::vector<std::vector<std::string>>{{"--check", "--into"}, {"--into"}}
        : std::vector<std::vector<std::string>>{{"check", "--page"}, {"apply", "--page"}};
    for (std::vector<std::string> command : commands) {
        command.push_back((dir / "index.html").string());
        const ProcessResult result = Compose(command, refusal.Json);
        EXPECT_EQ(result.ExitStatus, 2) << command.front();
        EXPECT_EQ(LineCount(result.Err), 1) << result.Err;
        EXPECT_NE(result.Err.find(refusal.Message), std::string::npos) << result.Err;
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(Snapshot(dir), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ComposeInto, RefusedPages,
    testing::Values(
        Refusal{"head_start_tag_too_late", "<html><body>x</body><head><title>Old</title></head></html>\n", PageJson,
                "index.html: the <head> start tag on line 1 comes too late"},
        Refusal{"declared_utf8_but_not_utf8", "<head><meta charset=utf-8><title>Caf\xE9</title></head>\n", PageJson,
                "not UTF-8"},
        Refusal{"utf16", "\xFF\xFE<\0h\0e\0a\0d\0>\0"s, PageJson, "the page is in UTF-16LE"},
        Refusal{"redirect_url_outside_ascii_in_a_latin1_page", "<head><meta charset=\"iso-8859-1\"></head>\n",
                R"({"title":"Home","redirect":{"type":"javascript","url":"caf\u00e9.html"}})",
                "percent-encode them in the URL"},
        // Every attribute value that the tags put in, where values are
        // HTML: a quote in it would end it, and put in attributes of its
        // own. (apply and check write it as text: see QuotesGoInAsText.)
        Refusal{"quote_in_description", Page, R"json({"description":"x\" onload=\"evil()"})json", "breaks the HTML",
                true},
        Refusal{"quote_in_keywords", Page, R"json({"keywords":"x\" onload=\"evil()"})json", "breaks the HTML", true},
        Refusal{"quote_in_robots", Page, R"json({"robots":"x\" onload=\"evil()"})json", "breaks the HTML", true},
        Refusal{"quote_in_revisit", Page, R"json({"revisit":"x\" onload=\"evil()"})json", "breaks the HTML", true},
        Refusal{"quote_in_classification", Page, R"json({"classification":"x\" onload=\"evil()"})json",
                "breaks the HTML", true},
        Refusal{"quote_in_rating", Page, R"json({"rating":"x\" onload=\"evil()"})json", "breaks the HTML", true},
        Refusal{"quote_in_author", Page, R"json({"author":"x\" onload=\"evil()"})json", "breaks the HTML", true},
        Refusal{"quote_in_reply_to", Page, R"json({"replyTo":"x\" onload=\"evil()"})json", "breaks the HTML", true},
        Refusal{"quote_in_copyright", Page, R"({"copyright":"x\" name=\"robots"})", "breaks the HTML", true},
        Refusal{"quote_in_refresh_url", Page,
                R"json({"title":"Home","redirect":{"type":"refresh","url":"a.html\" onload=\"evil()"}})json",
                "breaks the HTML", true},
        Refusal{"nothing_entered", Page, "{}", "no head element (nothing entered)"},
        Refusal{"nothing_entered_but_a_redirect", Page, R"({"redirect":{"type":"javascript","url":"a.html"}})",
                "no head element"},
        Refusal{"a_folder", "", PageJson, "is not a regular file"},
        // A page is replaced by a new file, which would take the link's
        // place: the page it leads to would stay as it was.
        Refusal{"a_symbolic_link_to_a_page", Page, PageJson, "is a symbolic link, not a regular file", false,
                "page.html"},
        Refusal{"bad_json", Page, "{\"title\":", "standard input: parse error"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.Name); });

// A page that browsers read as windows-1252 gets only ASCII: the values'
// other characters as character references, which they show as given. The
// page's own bytes stay, and a second run finds nothing to change.
TEST(ComposeInto, PageNotReadAsUtf8GetsItsValuesAsCharacterReferences)
{
    const fs::path dir = FreshWorkDir();
    const fs::path page = dir / "index.html";
    WriteFile(page,
              "<html><head>\n<meta charset=\"iso-8859-1\">\n<title>Old</title>\n</head>\n"
              "<body>Caf\xE9</body></html>\n");
    const std::string json = R"({"title":"Caf\u00e9","description":"D\u00e9j\u00e0 vu \ud83c\udfb2"})";
    const ProcessResult first = Compose({"apply", "--page", page.string()}, json);
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_EQ(Contents(page),
              "<html><head>\n<meta charset=\"iso-8859-1\">\n<title>Caf&#xE9;</title>\n"
              "<meta name=\"description\" content=\"D&#xE9;j&#xE0; vu &#x1F3B2;\">\n</head>\n"
              "<body>Caf\xE9</body></html>\n");
    const ProcessResult check = Compose({"check", "--page", page.string()}, json);
    EXPECT_EQ(check.ExitStatus, 0) << check.Out << check.Err;
}

// A page named .xhtml is XML to browsers: after the run an XML parser still
// reads it, and reads the values as given. The same page named .html gets
// the tags as HTML writes them, which XML cannot read.
TEST(ComposeInto, XhtmlPageStaysWellFormedXml)
{
    const std::string xhtml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE html>\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                              "  <head>\n"
                              "    <title>Old</title>\n"
                              "  </head>\n"
                              "  <body><p>Welcome</p></body>\n"
                              "</html>\n";
    const std::string json = R"({"title":"Tom & Jerry <3","description":"Caf\u00e9 <b>","robots":"INDEX,FOLLOW",)"
                             R"("redirect":{"type":"refresh","url":"next.html?a=1&b=2","seconds":"5"}})";
    const fs::path dir = FreshWorkDir();
    // xmllint ends what it prints with a line end.
    const auto xmllint = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xmllint");
        return RunProcess(arguments);
    };
    for (const char* name : {"index.xhtml", "INDEX.XHT"}) {
        const fs::path page = dir / name;
        WriteFile(page, xhtml);
        const ProcessResult first = Compose({"apply", "--page", page.string()}, json);
        EXPECT_EQ(first.ExitStatus, 0) << first.Err;
        const ProcessResult lint = xmllint({"--noout", page.string()});
        EXPECT_EQ(lint.ExitStatus, 0) << Contents(page) << lint.Err;
        EXPECT_EQ(xmllint({"--xpath", "string(//*[local-name()='title'])", page.string()}).Out, "Tom & Jerry <3\n");
        EXPECT_EQ(
            xmllint({"--xpath", "string(//*[local-name()='meta'][@name='description']/@content)", page.string()}).Out,
            "Caf\u00e9 <b>\n");
        EXPECT_EQ(
            xmllint({"--xpath", "string(//*[local-name()='meta'][@http-equiv='REFRESH']/@content)", page.string()}).Out,
            "5; URL=next.html?a=1&b=2\n");
        const std::string merged = Contents(page);
        EXPECT_EQ(Compose({"check", "--page", page.string()}, json).ExitStatus, 0);
        EXPECT_EQ(Compose({"apply", "--page", page.string()}, json).ExitStatus, 0);
        EXPECT_EQ(Contents(page), merged);
    }

    const fs::path html = dir / "index.html";
    WriteFile(html, xhtml);
    EXPECT_EQ(Compose({"apply", "--page", html.string()}, json).ExitStatus, 0);
    EXPECT_NE(xmllint({"--noout", html.string()}).ExitStatus, 0) << Contents(html);
}

TEST(ComposeInto, MissingPageAndOptionsThatExcludeEachOther)
{
    const fs::path dir = FreshWorkDir();
    const ProcessResult missing = Compose({"apply", "--page", (dir / "none.html").string()}, PageJson);
    EXPECT_EQ(missing.ExitStatus, 2);
    EXPECT_NE(missing.Err.find("No such file or directory"), std::string::npos) << missing.Err;
    EXPECT_FALSE(fs::exists(dir / "none.html"));

    WriteFile(dir / "site.json", "[]");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--out-dir", dir.string(), "--into-dir", dir.string(), (dir / "site.json").string()},
          {"--into", "a.html", "--into-dir", dir.string()},
          {"--check", (dir / "site.json").string()}}) {
        const ProcessResult result = Compose(arguments, PageJson);
        EXPECT_EQ(result.ExitStatus, 2) << arguments[0] << ' ' << arguments[2];
        EXPECT_NE(result.Err, "");
    }
    EXPECT_EQ(Snapshot(dir).size(), 1U);
}

// A site of three pages in a folder tree.
struct Site {
    fs::path Root;
    fs::path Json;
};

Site MakeSite(const std::string& third)
{
    Site site;
    site.Root = FreshWorkDir() / "root";
    WriteFile(site.Root / "index.html", Page);
    WriteFile(site.Root / "about" / "team.html", Page, 0600);
    WriteFile(site.Root / "about" / "contact.html", third);
    site.Json = site.Root.parent_path() / "site.json";
    WriteFile(site.Json, R"([
  {"file": "index.html", "title": "Home", "robots": "INDEX,FOLLOW"},
  {"file": "about/team.html", "title": "Team", "author": "Web Team"},
  {"file": "about/contact.html", "title": "Contact"}
])");
    return site;
}

TEST(ComposeIntoDir, PutsEachPagesTagsIntoItsFileAndThenFindsNoDrift)
{
    const Site site = MakeSite(Page);
    const ProcessResult result = Compose({"apply", site.Root.string(), site.Json.string()});
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(Contents(site.Root / "index.html"), Merged);
    EXPECT_EQ(Contents(site.Root / "about" / "team.html"),
              "<!DOCTYPE html>\n<html>\n  <head>\n    <meta charset=\"utf-8\">\n    <title>Team</title>\n"
              "    <meta name=\"author\" content=\"Web Team\">\n  </head>\n  <body>\n    <p>Welcome</p>\n  </body>\n"
              "</html>\n");
    EXPECT_EQ(fs::status(site.Root / "about" / "team.html").permissions(), fs::perms(0600));
    EXPECT_EQ(Snapshot(site.Root).size(), 4U) << "something left beside the pages";

    const auto after = Snapshot(site.Root);
    const ProcessResult check = Compose({"check", site.Root.string(), site.Json.string()});
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    EXPECT_EQ(check.Out, "");
    EXPECT_EQ(Snapshot(site.Root), after);
}

TEST(ComposeIntoDir, CheckDiffsOnlyTheDriftedPages)
{
    const Site site = MakeSite(Page);
    ASSERT_EQ(Compose({"apply", site.Root.string(), site.Json.string()}).ExitStatus, 0);
    // Someone edits one page's title by hand.
    std::string team = Contents(site.Root / "about" / "team.html");
    team.replace(team.find("Team</title>"), 4, "Crew");
    WriteFile(site.Root / "about" / "team.html", team, 0600);
    const auto before = Snapshot(site.Root);

    const ProcessResult check = Compose({"check", site.Root.string(), site.Json.string()});
    EXPECT_EQ(check.ExitStatus, 3) << check.Err;
    EXPECT_EQ(check.Out,
              "--- a/about/team.html\n"
              "+++ b/about/team.html\n"
              "@@ -2,7 +2,7 @@\n"
              " <html>\n"
              "   <head>\n"
              "     <meta charset=\"utf-8\">\n"
              "-    <title>Crew</title>\n"
              "+    <title>Team</title>\n"
              "     <meta name=\"author\" content=\"Web Team\">\n"
              "   </head>\n"
              "   <body>\n");
    EXPECT_EQ(Snapshot(site.Root), before);

    EXPECT_EQ(ApplyPatch(site.Root, check.Out), "");
    const ProcessResult after = Compose({"check", site.Root.string(), site.Json.string()});
    EXPECT_EQ(after.ExitStatus, 0) << after.Out << after.Err;
}

TEST(ComposeIntoDir, ARefusedThirdPageLeavesTheFirstTwoUntouched)
{
    const Site site = MakeSite("<body>\n<head>\n<title>Late</title>\n</head>\n</body>\n");
    const auto before = Snapshot(site.Root);
    const ProcessResult result = Compose({"apply", site.Root.string(), site.Json.string()});
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Err,
              "metatag-compose: page 3 (\"about/contact.html\"): the <head> start tag on line 2 comes too "
              "late, and browsers ignore it: the page's head or body already began on line 1\n");
    EXPECT_EQ(Snapshot(site.Root), before);
}

TEST(ComposeIntoDir, FilesMustBePathsBelowTheRootThatExist)
{
    const Site site = MakeSite(Page);
    fs::create_symlink("index.html", site.Root / "link.html");
    const auto before = Snapshot(site.Root);
    for (const std::string file : {"../site.json", "/etc/hostname", "about//team.html", "./index.html", "", "about/",
                                   "none.html", "about", "link.html"}) {
        const std::string json = R"([{"file":"index.html","title":"A"},{"file":")" + file + R"(","title":"B"}])";
        const ProcessResult result = Compose({"apply", site.Root.string()}, json);
        EXPECT_EQ(result.ExitStatus, 2) << file;
        EXPECT_NE(result.Err.find("page 2"), std::string::npos) << result.Err;
        EXPECT_EQ(LineCount(result.Err), 1) << result.Err;
        EXPECT_EQ(Snapshot(site.Root), before) << file;
    }
    const ProcessResult twice =
        Compose({"apply", site.Root.string()}, R"([{"file":"index.html"},{"file":"index.html"}])");
    EXPECT_EQ(twice.ExitStatus, 2);
    EXPECT_NE(twice.Err.find("page 1 has the same file"), std::string::npos) << twice.Err;
}

// Every file-system call of the writer fails in turn: each run exits 2 with
// the site as it was, until there are no more calls to fail.
TEST(ComposeIntoDir, AFailingWriteLeavesEveryPageAsItWas)
{
    const Site site = MakeSite(Page);
    const auto before = Snapshot(site.Root);
    int call = 1;
    for (;; ++call) {
        ASSERT_LT(call, 200) << "the run never succeeds";
        const fs::path report = site.Root.parent_path() / "fault";
        fs::remove(report);
        ProcessOptions options;
        options.Environment = {"METATAG_FAULT=" + std::to_string(call) + " EIO",
                               "METATAG_FAULT_REPORT=" + report.string()};
        const ProcessResult result =
            RunProcess({COMPOSE_FAULTS_PROGRAM, "apply", site.Root.string(), site.Json.string()}, options);
        if (result.ExitStatus == 0 && !fs::exists(report))
            break;
        const std::string failed = Contents(report);
        if (result.ExitStatus == 0 && failed == "unlink")
            continue; // tidying the staging folder once every page is in place
        EXPECT_EQ(result.ExitStatus, 2) << "call " << call << " (" << failed << "): " << result.Err;
        EXPECT_EQ(Snapshot(site.Root), before) << "call " << call << " (" << failed << "): " << result.Err;
        EXPECT_EQ(LineCount(result.Err), 1) << result.Err;
        // Reading, writing or publishing one page's file: named as every
        // other message names a page.
        if (failed == "read" || failed == "write" || failed == "fchmod" || failed == "link" || failed == "rename") {
            EXPECT_NE(result.Err.find(": page "), std::string::npos)
                << "call " << call << " (" << failed << "): " << result.Err;
        }
    }
    EXPECT_GT(call, 5) << "hardly any call was failed";
    EXPECT_EQ(Contents(site.Root / "index.html"), Merged);
}

std::string Repeated(const std::string& unit, std::size_t times)
{
    std::string text;
    text.reserve(unit.size() * times);
    for (std::size_t count = 0; count < times; ++count)
        text += unit;
    return text;
}

// Pages nested about 24,000 deep end in a status, never in a signal: kept
// deep in the body, refused deep in the head.
TEST(ComposeInto, DeeplyNestedPagesEndInAStatus)
{
    struct Deep {
        std::string Page;
        int Status;
    };
    const Deep pages[]{
        {"<head>\n<title>Old</title>\n</head>\n<body>" + Repeated("<div>", 24000) + "\n", 0},
        {"<head>\n<title>Old</title>\n</head>\n<body>" + Repeated("<b><i>", 12000) + "\n", 0},
        {"<head>\n<template>" + Repeated("<span>", 24000) + "</template>\n</head>\n", 2},
    };
    for (const Deep& deep : pages) {
        const fs::path dir = FreshWorkDir();
        WriteFile(dir / "deep.html", deep.Page);
        const ProcessResult result = Compose({"apply", "--page", (dir / "deep.html").string()}, PageJson);
        EXPECT_EQ(result.TermSignal, 0) << deep.Page.substr(0, 60);
        EXPECT_EQ(result.ExitStatus, deep.Status) << result.Err;
    }
}

// The HTML parser running out of memory (a head of 7 MB in 150 MB of address
// space) is one line and status 2, as any other lack of memory. The address
// space is limited with prlimit (util-linux); AddressSanitizer needs far more
// than any limit that would show this.
TEST(ComposeInto, ParserOutOfMemoryIsOneLine)
{
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    const fs::path dir = FreshWorkDir();
    const std::string page =
        "<head>\n" + Repeated("<link rel=\"preload\" href=\"font.woff2\">\n", 200000) + "</head>\n<body></body>\n";
    WriteFile(dir / "large.html", page);
    const ProcessResult result = Compose(
        {"--as=150000000", COMPOSE_PROGRAM, "apply", "--page", (dir / "large.html").string()}, PageJson, "prlimit");
    EXPECT_EQ(result.TermSignal, 0);
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Err, "metatag-compose: out of memory\n");
    EXPECT_TRUE(Contents(dir / "large.html") == page);
}

// Pages are told apart by what they are, and every page is below ROOT,
// however a symbolic link to a folder spells its path.
struct LinkedFolder {
    const char* Name;
    const char* Link; // made as ROOT/via, leading there
    const char* File; // page 2's "file"
    const char* Message;
};

void PrintTo(const LinkedFolder& c, std::ostream* out)
{
    *out << c.Name;
}

class LinkedFolders : public testing::TestWithParam<LinkedFolder> {};

TEST_P(LinkedFolders, AreRefusedWithEveryPageAsItWas)
{
    const LinkedFolder& c = GetParam();
    const fs::path work = FreshWorkDir();
    const fs::path root = work / "root";
    WriteFile(root / "index.html", Page);
    WriteFile(work / "outside" / "index.html", Page);
    fs::create_symlink(c.Link == std::string("ABSOLUTE") ? work.string() : c.Link, root / "via");
    const auto before = Snapshot(work);
    const std::string json =
        R"([{"file":"index.html","title":"One"},{"file":")" + std::string(c.File) + R"(","title":"Two"}])";
    for (const char* command : {"check", "apply"}) {
        const ProcessResult result = Compose({command, root.string()}, json);
        EXPECT_EQ(result.ExitStatus, 2) << command << result.Err;
        EXPECT_EQ(result.Out, "") << command;
        EXPECT_EQ(LineCount(result.Err), 1) << result.Err;
        EXPECT_NE(result.Err.find(std::string("page 2 (\"") + c.File + "\"): "), std::string::npos) << result.Err;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
        EXPECT_EQ(Snapshot(work), before) << command;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ComposeIntoDir, LinkedFolders,
    testing::Values(LinkedFolder{"same_page_through_a_link_to_root", ".", "via/index.html",
                                 "is the same file as page 1 (\"index.html\")"},
                    LinkedFolder{"out_through_a_relative_link", "../outside", "via/index.html", "leads out of"},
                    LinkedFolder{"out_through_a_link_to_the_parent", "..", "via/outside/index.html", "leads out of"},
                    LinkedFolder{"through_an_absolute_link", "ABSOLUTE", "via/root/index.html", "leads out of"}),
    [](const testing::TestParamInfo<LinkedFolder>& info) { return std::string(info.param.Name); });

TEST(ComposeIntoDir, ALinkedFolderThatStaysBelowTheRootIsFollowed)
{
    const Site site = MakeSite(Page);
    fs::create_symlink("about", site.Root / "us");
    const ProcessResult result =
        Compose({"apply", site.Root.string()}, R"([{"file":"us/team.html","title":"Home","robots":"INDEX,FOLLOW"}])");
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(Contents(site.Root / "about" / "team.html"), Merged);
    EXPECT_TRUE(fs::is_symlink(site.Root / "us"));
}

// A page edited while the run goes on keeps the edit: the program stops
// itself at a given call, the test changes a page, and lets it go on.
struct Edit {
    const char* Name;
    const char* PauseAt; // the call before which the page changes
    const char* File;    // below the root
    enum { InPlaceSameSizeAndTime, ReplacedByRename, Removed } How;
};

void PrintTo(const Edit& edit, std::ostream* out)
{
    *out << edit.Name;
}

class EditedDuringTheRun : public testing::TestWithParam<Edit> {};

TEST_P(EditedDuringTheRun, IsNotReplacedAndNothingIsWritten)
{
    const Edit& edit = GetParam();
    const Site site = MakeSite(Page);
    const fs::path page = site.Root / edit.File;

    ProcessOptions options;
    options.Environment = {std::string("METATAG_PAUSE_AT=") + edit.PauseAt};
    ChildProcess run({COMPOSE_FAULTS_PROGRAM, "apply", site.Root.string(), site.Json.string()}, options);
    ASSERT_TRUE(WaitUntilStopped(run)) << "the run did not stop before its first " << edit.PauseAt;

    // The user's edit: the title changed, as a person or a build step would.
    std::string edited = Page;
    edited.replace(edited.find("Old"), 3, "Mine");
    if (edit.How == Edit::InPlaceSameSizeAndTime) {
        // The same length and modification time: only the bytes tell.
        edited = Page;
        edited.replace(edited.find("Old"), 3, "Own");
        const struct stat before = Status(page);
        std::fstream(page, std::ios::in | std::ios::out | std::ios::binary) << edited;
        const timespec times[2]{before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, page.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    } else if (edit.How == Edit::ReplacedByRename) {
        WriteFile(page.string() + ".tmp", edited);
        fs::rename(page.string() + ".tmp", page);
    } else {
        fs::remove(page);
    }
    auto whileStopped = Snapshot(site.Root);
    std::erase_if(whileStopped, [](const auto& entry) { return entry.first.starts_with(".metatag-compose-"); });
    run.signal(SIGCONT);

    const ProcessResult result = run.wait();
    EXPECT_EQ(result.ExitStatus, 2) << result.Err;
    EXPECT_EQ(LineCount(result.Err), 1) << result.Err;
    EXPECT_NE(result.Err.find(std::string(edit.File) + "\" has changed since it was read; nothing written"),
              std::string::npos)
        << result.Err;
    EXPECT_NE(result.Err.find("metatag-compose: page "), std::string::npos) << result.Err;
    EXPECT_EQ(Snapshot(site.Root), whileStopped);
}

INSTANTIATE_TEST_SUITE_P(
    ComposeIntoDir, EditedDuringTheRun,
    testing::Values(Edit{"in_place_before_the_check", "syncfs", "about/team.html", Edit::InPlaceSameSizeAndTime},
                    Edit{"replaced_before_the_check", "syncfs", "about/contact.html", Edit::ReplacedByRename},
                    Edit{"removed_before_the_check", "syncfs", "index.html", Edit::Removed},
                    // After the check, as the first page is about to be replaced.
                    Edit{"replaced_after_the_check", "link", "index.html", Edit::ReplacedByRename}),
    [](const testing::TestParamInfo<Edit>& info) { return std::string(info.param.Name); });

// A page with a second hard link is refused where it would change: the
// other name would go on showing the old page. Unchanged, it is left alone,
// link and all, as every unchanged page is.
TEST(ComposeIntoDir, APageWithASecondLinkIsRefusedWhereItWouldChangeAndUnchangedPagesStayTheSameFile)
{
    const Site site = MakeSite(Page);
    fs::create_hard_link(site.Root / "about" / "team.html", site.Root / "team-copy.html");
    const auto before = Snapshot(site.Root);
    for (const char* command : {"check", "apply"}) {
        const ProcessResult result = Compose({command, site.Root.string(), site.Json.string()});
        EXPECT_EQ(result.ExitStatus, 2) << command;
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err,
                  "metatag-compose: page 2 (\"about/team.html\"): \"" + (site.Root / "about" / "team.html").string()
                      + "\" has 2 names (hard links), and only this one would show the new page; nothing "
                        "written\n");
        EXPECT_EQ(Snapshot(site.Root), before);
    }

    // Without the link the site is written; with it again, a second run
    // changes no page: each is still the same file, its link kept.
    fs::remove(site.Root / "team-copy.html");
    ASSERT_EQ(Compose({"apply", site.Root.string(), site.Json.string()}).ExitStatus, 0);
    fs::create_hard_link(site.Root / "about" / "team.html", site.Root / "team-copy.html");
    std::map<std::string, struct stat> first;
    for (const char* file : {"index.html", "about/team.html", "about/contact.html"})
        first[file] = Status(site.Root / file);
    const auto written = Snapshot(site.Root);
    const ProcessResult again = Compose({"apply", site.Root.string(), site.Json.string()});
    EXPECT_EQ(again.ExitStatus, 0) << again.Err;
    EXPECT_EQ(Snapshot(site.Root), written);
    for (const auto& [file, status] : first) {
        const struct stat now = Status(site.Root / file);
        EXPECT_EQ(now.st_ino, status.st_ino) << file << " was rewritten";
        EXPECT_EQ(now.st_ctim.tv_nsec, status.st_ctim.tv_nsec) << file << " was touched";
    }
    EXPECT_EQ(Status(site.Root / "team-copy.html").st_nlink, 2U);
}

// check's diff applied with patch gives what apply writes, whatever
// the pages are called.
TEST(ComposeIntoDir, TheCheckDiffAppliesWithPatchForAnyFileName)
{
    const fs::path work = FreshWorkDir();
    const std::vector<std::string> names{
        "a b.html",         "tab\there.html", "line\nbreak.html", "line\n+++ b/forged.html", "quote\"back\\slash.html",
        "caf\xc3\xa9.html", "plain.html"};
    std::string json = "[";
    for (const std::string& name : names) {
        WriteFile(work / "check" / name, Page);
        std::string escaped;
        for (const char c : name)
            escaped += c == '\n' ? std::string("\\n")
                : c == '\t'      ? std::string("\\t")
                : c == '"'       ? std::string("\\\"")
                : c == '\\'      ? std::string("\\\\")
                                 : std::string(1, c);
        json += std::string(json.size() > 1 ? "," : "") + R"({"file":")" + escaped
            + R"(","title":"Home","robots":"INDEX,FOLLOW"})";
    }
    json += "]";
    fs::copy(work / "check", work / "into", fs::copy_options::recursive);

    const ProcessResult check = Compose({"check", (work / "check").string()}, json);
    ASSERT_EQ(check.ExitStatus, 3) << check.Err;
    const ProcessResult into = Compose({"apply", (work / "into").string()}, json);
    ASSERT_EQ(into.ExitStatus, 0) << into.Err;
    EXPECT_EQ(ApplyPatch(work / "check", check.Out), "") << check.Out;
    EXPECT_EQ(Snapshot(work / "check"), Snapshot(work / "into"));
    EXPECT_FALSE(fs::exists(work / "check" / "forged.html"));
}

// The status, the line ends and the signals of apply, a site and a page.

TEST(ComposeInto, WarningsGiveStatusOneWithThePageWritten)
{
    const fs::path dir = FreshWorkDir();
    WriteFile(dir / "index.html", Page);
    WriteFile(dir / "site" / "index.html", Page);
    const std::string json = R"({"title":"Home","redirect":{"type":"refresh","url":"a.html","seconds":"soon"}})";
    const std::string warning =
        "Please enter the number of seconds for your redirect/refresh as a number, such as 0, 5 or 2.5";

    const ProcessResult page = Compose({"apply", "--quiet", "--page", (dir / "index.html").string()}, json);
    EXPECT_EQ(page.ExitStatus, 1) << page.Err;
    EXPECT_EQ(page.Err, (dir / "index.html").string() + ": " + warning + "\n");
    EXPECT_NE(Contents(dir / "index.html").find("<title>Home</title>"), std::string::npos);

    const ProcessResult site = Compose({"apply", "--quiet", (dir / "site").string()},
                                       "[" + json.substr(0, 1) + R"("file":"index.html",)" + json.substr(1) + "]");
    EXPECT_EQ(site.ExitStatus, 1) << site.Err;
    EXPECT_EQ(site.Err, "page 1 (\"index.html\"): " + warning + "\n");
    EXPECT_NE(Contents(dir / "site" / "index.html").find("<title>Home</title>"), std::string::npos);
}

// What a run over a site says, once: a warning that holds for several pages
// in one line that counts them, apply's line of what it changed (none with
// --quiet), check's line of the pages below ROOT that the site file leaves
// out; and check's status is about drift alone, where the older form's
// warnings made it 1.
TEST(ComposeIntoDir, SaysWhatItDidOnce)
{
    const fs::path dir = FreshWorkDir();
    const fs::path root = dir / "www";
    for (const char* name : {"a.html", "b.html", "c.html", "d.html", "e.html", "extra.html", "new/page.HTM"})
        WriteFile(root / name, Page);
    WriteFile(root / "notes.txt", "not a page");
    fs::create_symlink(root / "a.html", root / "linked.html");
    const auto site = [](const std::string& titleOfB) {
        return R"({"defaults": {"baseUrl": "https://example.com/"}, "pages": [
            {"file": "a.html", "title": "A"}, {"file": "b.html", "title": ")"
            + titleOfB + R"("}, {"file": "c.html", "title": "C"}, {"file": "d.html", "title": "D"},
            {"file": "e.html", "title": "E", "redirect": {"type": "refresh", "url": "a.html", "seconds": "soon"}}]})";
    };
    const std::string noImage = "no \"image\": the page's Open Graph image (og:image) is left out, and X shows a "
                                "summary card";
    const std::string grouped =
        "5 pages (page 1 (\"a.html\"), page 2 (\"b.html\"), page 3 (\"c.html\") and 2 more): " + noImage + "\n"
        + "page 5 (\"e.html\"): Please enter the number of seconds for your redirect/refresh as a number, such as 0, "
          "5 or 2.5\n";

    const ProcessResult first = Compose({"apply", root.string()}, site("B"));
    EXPECT_EQ(first.ExitStatus, 1) << first.Err;
    EXPECT_EQ(first.Err, grouped + "metatag-compose: 5 pages changed, 0 unchanged\n");

    const ProcessResult inStep = Compose({"check", root.string()}, site("B"));
    EXPECT_EQ(inStep.ExitStatus, 0) << inStep.Err;
    EXPECT_EQ(inStep.Out, "");
    EXPECT_EQ(inStep.Err,
              grouped + "metatag-compose: 2 pages below " + QuotedPath(root)
                  + " are not in the site file: \"extra.html\" and \"new/page.HTM\"\n");
    EXPECT_EQ(Compose({"check", "--quiet", root.string()}, site("B")).Err, grouped);

    const ProcessResult older = Compose({"--check", "--into-dir", root.string()}, site("B"));
    EXPECT_EQ(older.ExitStatus, 1) << older.Err;
    EXPECT_EQ(LineCount(older.Err), 6) << older.Err;
    EXPECT_EQ(older.Err.find("pages ("), std::string::npos) << older.Err;

    const ProcessResult drift = Compose({"check", "--quiet", root.string()}, site("Bee"));
    EXPECT_EQ(drift.ExitStatus, 3) << drift.Err;
    EXPECT_NE(drift.Out.find("+    <title>Bee</title>"), std::string::npos) << drift.Out;

    const ProcessResult second = Compose({"apply", root.string()}, site("Bee"));
    EXPECT_EQ(second.ExitStatus, 1) << second.Err;
    EXPECT_EQ(second.Err, grouped + "metatag-compose: 1 page changed, 4 unchanged\n");
    EXPECT_EQ(Compose({"apply", "--quiet", root.string()}, site("Bee")).Err, grouped);
}

// With apply a value is text: a quote goes in as a reference, and the tag
// holds exactly the value given (the values that the older forms refuse,
// above).
TEST(ComposeInto, QuotesGoInAsText)
{
    const fs::path dir = FreshWorkDir();
    const std::string evil = "x&quot; onload=&quot;evil()";
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"json({"description":"x\" onload=\"evil()"})json", "<meta name=\"description\" content=\"" + evil + "\">"},
        {R"json({"keywords":"x\" onload=\"evil()"})json", "<meta name=\"keywords\" content=\"" + evil + "\">"},
        {R"json({"robots":"x\" onload=\"evil()"})json", "<meta name=\"robots\" content=\"" + evil + "\">"},
        {R"json({"copyright":"x\" name=\"robots"})json",
         "<meta name=\"copyright\" content=\"x&quot; name=&quot;robots\">"},
        {R"json({"title":"Home","redirect":{"type":"refresh","url":"a.html\" onload=\"evil()"}})json",
         "<meta HTTP-EQUIV=\"REFRESH\" content=\"0; URL=a.html&quot; onload=&quot;evil()\">"},
        {R"json({"title":"</title><script>evil()</script>"})json",
         "<title>&lt;/title&gt;&lt;script&gt;evil()&lt;/script&gt;</title>"},
    };
    for (const auto& [json, tag] : cases) {
        WriteFile(dir / "index.html", Page);
        const ProcessResult result = Compose({"apply", "--quiet", "--page", (dir / "index.html").string()}, json);
        EXPECT_EQ(result.ExitStatus, 0) << json << ": " << result.Err;
        EXPECT_NE(Contents(dir / "index.html").find("    " + tag + "\n"), std::string::npos)
            << json << ":\n"
            << Contents(dir / "index.html");
    }
}

// With the older form --check a page that would change is status 3, over
// the warnings' 1; once it would not change, the warnings alone give 1, as
// they always did (check's own status is about drift alone: see
// SaysWhatItDidOnce).
TEST(ComposeInto, CheckWithWarningsIsThreeWhileAPageWouldChange)
{
    const fs::path dir = FreshWorkDir();
    const std::string json = R"({"title":"Home","redirect":{"type":"refresh","url":"a.html","seconds":"soon"}})";
    const std::string site = R"([{"file":"index.html","title":"Home","redirect":{"type":"refresh","url":"a.html",)"
                             R"("seconds":"soon"}}])";
    const std::string warning =
        "Please enter the number of seconds for your redirect/refresh as a number, such as 0, 5 or 2.5";
    for (const bool intoDir : {false, true}) {
        WriteFile(dir / "index.html", Page);
        WriteFile(dir / "site.json", intoDir ? site : json);
        const std::vector<std::string> arguments = intoDir
            ? std::vector<std::string>{"--into-dir", dir.string(), (dir / "site.json").string()}
            : std::vector<std::string>{"--into", (dir / "index.html").string(), (dir / "site.json").string()};
        const std::string label = intoDir ? "page 1 (\"index.html\")" : (dir / "index.html").string();
        std::vector<std::string> check = arguments;
        check.push_back("--check");

        const ProcessResult drifted = Compose(check);
        EXPECT_EQ(drifted.ExitStatus, 3) << drifted.Err;
        EXPECT_NE(drifted.Out.find("+    <title>Home</title>\n"), std::string::npos) << drifted.Out;
        EXPECT_EQ(drifted.Err, label + ": " + warning + "\n");
        EXPECT_EQ(Contents(dir / "index.html"), Page);

        ASSERT_EQ(Compose(arguments).ExitStatus, 1);
        const ProcessResult inPlace = Compose(check);
        EXPECT_EQ(inPlace.ExitStatus, 1) << inPlace.Err;
        EXPECT_EQ(inPlace.Out, "");
        EXPECT_EQ(inPlace.Err, label + ": " + warning + "\n");
    }
}

// A site that manages only some kinds of tags leaves every other kind as
// each page has it: a site file of titles alone changes titles alone.
TEST(ComposeInto, ManagedKindsAloneChange)
{
    const fs::path dir = FreshWorkDir();
    const std::string page = "<html><head>\n"
                             "<title>Old</title>\n"
                             "<meta name=\"description\" content=\"Kept\">\n"
                             "<link rel=\"canonical\" href=\"https://example.org/\">\n"
                             "<meta http-equiv=\"refresh\" content=\"9; URL=next.html\">\n"
                             "<meta property=\"og:title\" content=\"Old\">\n"
                             "</head><body></body></html>\n";
    WriteFile(dir / "site" / "index.html", page);
    WriteFile(dir / "site.json",
              R"({"defaults": {"manage": ["title", "keywords"]}, "pages": [{"file": "index.html", "title": "New"}]})");
    const std::vector<std::string> apply{"apply", (dir / "site").string(), (dir / "site.json").string()};
    const ProcessResult result = Compose(apply);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    std::string expected = page;
    expected.replace(expected.find("<title>Old</title>"), 18, "<title>New</title>");
    EXPECT_EQ(Contents(dir / "site" / "index.html"), expected);

    // Every kind, as without "manage": what the site file does not give goes.
    WriteFile(dir / "site.json", R"({"pages": [{"file": "index.html", "title": "New"}]})");
    ASSERT_EQ(Compose(apply).ExitStatus, 0);
    EXPECT_EQ(Contents(dir / "site" / "index.html"), "<html><head>\n<title>New</title>\n</head><body></body></html>\n");
}

// check shows the lines of a page whose lines end with CR alone, and says
// that patch cannot apply that diff; the older form's diff stays one line,
// as patch reads the page.
TEST(ComposeInto, CheckShowsTheLinesOfAPageWithCrLineEnds)
{
    const fs::path dir = FreshWorkDir();
    const fs::path page = dir / "cr.html";
    WriteFile(page,
              "<html>\r<head>\r<title>Old</title>\r<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r</head>\r"
              "<body>x</body>\r</html>\r");
    const ProcessResult check = Compose({"check", "--page", page.string()}, PageJson);
    EXPECT_EQ(check.ExitStatus, 3) << check.Err;
    EXPECT_NE(check.Out.find("\n-<title>Old</title>\r\n+<title>Home</title>\r\n"), std::string::npos) << check.Out;
    EXPECT_NE(check.Err.find("1 page ends its lines with CR alone: the diff shows each line, which patch cannot apply"),
              std::string::npos)
        << check.Err;
    const ProcessResult older = Compose({"--check", "--into", page.string()}, PageJson);
    EXPECT_EQ(older.ExitStatus, 3) << older.Err;
    EXPECT_NE(older.Out.find("@@ -1 +1 @@\n"), std::string::npos) << older.Out;
    EXPECT_EQ(older.Err.find("CR alone"), std::string::npos) << older.Err;
}

// A page without a line end of its own takes the block's: CR LF, or LF with --lf.
TEST(ComposeInto, LfAppliesToThePagesNewLines)
{
    const fs::path dir = FreshWorkDir();
    const std::string oneLine = "<html><head><title>Old</title></head><body></body></html>";
    for (const bool lf : {false, true}) {
        WriteFile(dir / "index.html", oneLine);
        std::vector<std::string> arguments{"apply", "--page", (dir / "index.html").string()};
        if (lf)
            arguments.push_back("--lf");
        const ProcessResult result = Compose(arguments, PageJson);
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        const std::string eol = lf ? "\n" : "\r\n";
        EXPECT_EQ(Contents(dir / "index.html"),
                  "<html><head><title>Home</title>" + eol + "<meta name=\"robots\" content=\"INDEX,FOLLOW\">" + eol
                      + "</head><body></body></html>")
            << "--lf " << lf;
    }
}

TEST(ComposeInto, CheckAloneIsRefused)
{
    const fs::path dir = FreshWorkDir();
    WriteFile(dir / "page.json", PageJson);
    const ProcessResult result = Compose({"--check", (dir / "page.json").string()});
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "--check needs --into or --into-dir\nRun with --help for more information.\n");
}

// SIGINT, SIGTERM and SIGHUP while a run is under way end it through the
// same path as any failure: status 2, the pages and the folder as they were.
struct StopCase {
    const char* Name;
    bool Site;
    int Signal;
};

class StopSignals : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignals, EndTheRunWithEveryPageAsItWas)
{
    const StopCase& c = GetParam();
    const Site site = MakeSite(Page);
    const auto before = Snapshot(site.Root);
    ProcessOptions options;
    // Stopped once the staging folder is made, then signalled.
    options.Environment = {"METATAG_PAUSE_AT=symlink"};
    options.Input = PageJson;
    ChildProcess run(
        c.Site
            ? std::vector<std::string>{COMPOSE_FAULTS_PROGRAM, "apply", site.Root.string(), site.Json.string()}
            : std::vector<std::string>{COMPOSE_FAULTS_PROGRAM, "apply", "--page", (site.Root / "index.html").string()},
        options);
    ASSERT_TRUE(WaitUntilStopped(run));
    run.signal(c.Signal);
    run.signal(SIGCONT);
    const std::optional<ProcessResult> result = run.waitFor(20s);
    ASSERT_TRUE(result) << "still running 20 s after the signal";
    EXPECT_EQ(result->ExitStatus, 2) << "ended by signal " << result->TermSignal;
    EXPECT_EQ(result->Err,
              std::string("metatag-compose: stopped by SIG") + sigabbrev_np(c.Signal) + "; nothing written\n");
    EXPECT_EQ(Snapshot(site.Root), before);
}

INSTANTIATE_TEST_SUITE_P(
    ComposeInto, StopSignals,
    testing::Values(StopCase{"into_SIGINT", false, SIGINT}, StopCase{"into_SIGTERM", false, SIGTERM},
                    StopCase{"into_SIGHUP", false, SIGHUP}, StopCase{"into_dir_SIGINT", true, SIGINT},
                    StopCase{"into_dir_SIGTERM", true, SIGTERM}, StopCase{"into_dir_SIGHUP", true, SIGHUP}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.Name); });

// Owner and group kept, or nothing written: a web server may read a page
// only as its owner or group. The program runs as nobody (65534), without
// supplementary groups, in a folder open to all.
struct OwnerCase {
    const char* Name;
    std::vector<std::string> Arguments; // {ROOT} stands for the folder
    const char* File;                   // the page or head file, below it
    uid_t Owner;
    gid_t Group;
    unsigned Mode;
    const char* Message; // empty: written, owner and group kept
};

void PrintTo(const OwnerCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Owners : public testing::TestWithParam<OwnerCase> {};

TEST_P(Owners, AreKeptOrNothingIsWritten)
{
    const OwnerCase& c = GetParam();
    if (!RunsAsRoot()) {
        if (RequireAll())
            FAIL() << "METATAG_TEST_REQUIRE_ALL=1: this test runs as root to give files to other users";
        GTEST_SKIP() << "not root: cannot give pages to other users; ./x test runs as root";
    }
    const fs::path work = FreshWorkDir();
    const fs::path root = work / "root";
    WriteFile(work / "sitefiles.json", R"([{"file":"index.html","title":"Home","robots":"INDEX,FOLLOW"}])");
    WriteFile(work / "site.json", R"([{"name":"index","title":"Home","robots":"INDEX,FOLLOW"}])");
    WriteFile(root / c.File, Page, c.Mode);
    ASSERT_EQ(::chown((root / c.File).c_str(), c.Owner, c.Group), 0);
    // Again: a change of owner clears the set-user-ID bit.
    fs::permissions(root / c.File, fs::perms(c.Mode));
    ASSERT_EQ(Status(root / c.File).st_mode & 07777, c.Mode);
    fs::permissions(root, fs::perms::all);
    fs::permissions(work, fs::perms::all);
    const auto before = Snapshot(work);

    std::vector<std::string> arguments{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", COMPOSE_PROGRAM};
    for (const std::string& argument : c.Arguments)
        arguments.push_back(argument.starts_with("{ROOT}") ? root.string() + argument.substr(6) : argument);
    ProcessOptions options;
    options.Input = PageJson;
    options.WorkingDirectory = work.string();
    const ProcessResult result = RunProcess(arguments, options);

    const struct stat after = Status(root / c.File);
    if (*c.Message) {
        EXPECT_EQ(result.ExitStatus, 2) << result.Err;
        EXPECT_EQ(LineCount(result.Err), 1) << result.Err;
        EXPECT_NE(result.Err.find((root / c.File).string() + "\" belongs to " + c.Message
                                  + ", which a run as this user cannot keep; nothing written"),
                  std::string::npos)
            << result.Err;
        EXPECT_EQ(Snapshot(work), before);
    } else {
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        EXPECT_NE(Contents(root / c.File), Page);
    }
    EXPECT_EQ(after.st_uid, c.Owner);
    EXPECT_EQ(after.st_gid, c.Group);
    EXPECT_EQ(after.st_mode & 07777, c.Mode);
}

INSTANTIATE_TEST_SUITE_P(
    ComposeInto, Owners,
    testing::Values(
        OwnerCase{"into_a_page_of_root_open_to_all",
                  {"apply", "--page", "{ROOT}/index.html"},
                  "index.html",
                  0,
                  0,
                  0666,
                  "user root (0), group root (0)"},
        OwnerCase{"into_dir_a_page_of_another_group",
                  {"apply", "{ROOT}", "sitefiles.json"},
                  "index.html",
                  65534,
                  5678,
                  0660,
                  "user nobody (65534), group 5678"},
        OwnerCase{"out_dir_force_a_file_of_another_owner",
                  {"export", "--force", "{ROOT}", "site.json"},
                  "index.head.html",
                  1234,
                  65534,
                  0666,
                  "user 1234, group nogroup (65534)"},
        OwnerCase{
            "into_a_page_of_its_own", {"apply", "--page", "{ROOT}/index.html"}, "index.html", 65534, 65534, 0640, ""},
        // The set-user-ID, set-group-ID and sticky bits are permission bits too.
        OwnerCase{"into_dir_a_page_with_the_set_group_id_and_sticky_bits",
                  {"apply", "{ROOT}", "sitefiles.json"},
                  "index.html",
                  65534,
                  65534,
                  03664,
                  ""},
        OwnerCase{"into_dir_a_page_with_the_set_user_id_and_set_group_id_bits",
                  {"apply", "{ROOT}", "sitefiles.json"},
                  "index.html",
                  65534,
                  65534,
                  06664,
                  ""},
        OwnerCase{"out_dir_force_a_file_with_the_set_group_id_and_sticky_bits",
                  {"export", "--force", "{ROOT}", "site.json"},
                  "index.head.html",
                  65534,
                  65534,
                  03664,
                  ""},
        OwnerCase{"out_dir_force_a_file_of_its_own",
                  {"export", "--force", "{ROOT}", "site.json"},
                  "index.head.html",
                  65534,
                  65534,
                  0604,
                  ""}),
    [](const testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.Name); });

// A run as root replaces pages of other users too, with their owner and
// every permission bit: the set-user-ID bit is given after the owner, whose
// change would clear it.
TEST(ComposeIntoDir, AReplacedPageKeepsItsSetIdAndStickyBitsWithItsOwner)
{
    if (!RunsAsRoot()) {
        if (RequireAll())
            FAIL() << "METATAG_TEST_REQUIRE_ALL=1: this test runs as root to give pages to other users";
        GTEST_SKIP() << "not root: cannot give pages to other users; ./x test runs as root";
    }
    const struct {
        unsigned Mode;
        uid_t Owner;
        gid_t Group;
    } pages[]{{03664, 0, 0}, {06664, 0, 0}, {06664, 33, 33}, {07775, 1234, 5678}};
    for (const auto& page : pages) {
        const Site site = MakeSite(Page);
        const fs::path file = site.Root / "about" / "team.html";
        ASSERT_EQ(::chown(file.c_str(), page.Owner, page.Group), 0);
        fs::permissions(file, fs::perms(page.Mode));
        const struct stat before = Status(file);
        ASSERT_EQ(before.st_mode & 07777, page.Mode);

        const ProcessResult result = Compose({"apply", site.Root.string(), site.Json.string()});
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        const struct stat after = Status(file);
        EXPECT_NE(after.st_ino, before.st_ino) << "not replaced";
        EXPECT_EQ(after.st_mode & 07777, page.Mode)
            << std::oct << "mode 0" << page.Mode << " became 0" << (after.st_mode & 07777);
        EXPECT_EQ(after.st_uid, page.Owner);
        EXPECT_EQ(after.st_gid, page.Group);
    }
}

// A disk that fills while the last, or only, page is being staged: the
// write comes back short, and no cut page may be published.
class FullDuringTheLastPage : public testing::TestWithParam<bool> {};

TEST_P(FullDuringTheLastPage, LeavesEveryPageAsItWas)
{
    const bool site = GetParam();
    const fs::path work = FreshWorkDir();
    const TmpfsMount disk(work / "disk", "size=256k,mode=0755");
    if (!disk.mounted()) {
        if (RequireAll())
            FAIL() << "METATAG_TEST_REQUIRE_ALL=1 but no tmpfs: " << disk.error();
        GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error() << "); ./x test does, as root";
    }
    // Two small pages, then one of 160 KB: it fits on the disk once, not twice.
    const fs::path root = work / "disk";
    std::string big = Page;
    big.insert(big.find("</body>"), std::string(160 * 1024, 'x') + "\n");
    WriteFile(root / "a.html", Page);
    WriteFile(root / "b.html", Page);
    WriteFile(root / "big.html", big);
    const auto before = Snapshot(root);

    const ProcessResult result = site
        ? Compose({"apply", root.string()},
                  R"([{"file":"a.html","title":"A"},{"file":"b.html","title":"B"},{"file":"big.html","title":"C"}])")
        : Compose({"apply", "--page", (root / "big.html").string()}, PageJson);
    EXPECT_EQ(result.ExitStatus, 2) << result.Err;
    EXPECT_NE(result.Err.find(std::strerror(ENOSPC)), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("big.html"), std::string::npos) << result.Err;
    EXPECT_EQ(Snapshot(root), before);
}

INSTANTIATE_TEST_SUITE_P(ComposeInto, FullDuringTheLastPage, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "IntoDirLastPage" : "IntoOnlyPage");
                         });

} // namespace
