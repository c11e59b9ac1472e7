// metatag-compose sitemap run in process over a site's folder: which pages it
// lists and why it leaves the others out, the files it writes and those it
// leaves alone, the dates through runs a day apart, and --check.
#include "compose/files/filesystemfaults.h"
#include "compose/messages/quoting.h"
#include "compose/sitemap/sitemaprun.h"
#include "compose/testsupport/casename.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"
#include "support/childprocess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Ends in a slash, so tests can append a path to it directly. It is 20 characters long, a number
// the URL length cases below count with.
const std::string Base = "https://example.com/";

// The head text goes after the charset and title, so a case can add a robots meta, a canonical
// link or a script there. The default body and title are fixed, so two pages made with the same
// arguments have the same bytes.
std::string Page(const std::string& head, const std::string& body = "<p>Wooden toys</p>",
                 const std::string& title = "Toys")
{
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title + "</title>\n" + head
        + "\n</head>\n<body>\n" + body + "\n</body>\n</html>\n";
}

// The text in UTF-16, little-endian, after its byte order mark.
std::string Utf16Le(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) {
        // The ASCII character is the low byte and the zero after it the high byte, so "<" becomes
        // 3C 00. A character outside ASCII would come out wrong here.
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Each <loc> of a sitemap, in order, and the <lastmod> that follows it in
// its element ("" for none).
std::vector<std::pair<std::string, std::string>> Listed(const std::string& xml)
{
    std::vector<std::pair<std::string, std::string>> listed;
    for (std::size_t at = xml.find("<loc>"); at != std::string::npos; at = xml.find("<loc>", at)) {
        // Steps over the five characters of "<loc>", which also moves the loop's next search past
        // this element.
        at += 5;
        const std::size_t end = xml.find("</loc>", at);
        std::string loc = xml.substr(at, end - at);
        // With a date, the first "</" after "</loc>" opens "</lastmod>"; without one it opens
        // "</url>" or "</sitemap>".
        const std::size_t elementEnd = xml.find("</", end + 6);
        std::string lastmod;
        // "</loc>" is 6 characters and "<lastmod>" 9, so the date starts at end + 15. The tag has
        // to follow at once: a space or line break between the two would read as no date.
        if (xml.compare(end + 6, 9, "<lastmod>") == 0)
            lastmod = xml.substr(end + 15, elementEnd - end - 15);
        listed.emplace_back(std::move(loc), std::move(lastmod));
    }
    return listed;
}

// The URLs as they stand in the file, still escaped: an ampersand comes back as "&amp;". Works on
// an index as well as on a urlset, since both put their URLs in <loc>.
std::vector<std::string> Locs(const std::string& xml)
{
    std::vector<std::string> locs;
    for (auto& [loc, lastmod] : Listed(xml))
        locs.push_back(loc);
    return locs;
}

// When Error is not empty the run threw before it returned an outcome, so a test checks Error
// before it relies on Outcome.
struct RunResult {
    SitemapOutcome Outcome;
    std::string Out, Err;
    std::string Error; // what it threw, "InputError: ..." for an InputError
};

// Turns an exception into text instead of letting it pass, so that both captures are ended on
// either path and a test can look at the output of a run that failed.
RunResult RunCapturing(const SitemapRequest& request)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RunResult run;
    try {
        run.Outcome = RunSitemap(request);
    } catch (const InputError& error) {
        // The prefix lets a test tell a refused request from a failure of another kind by the text
        // alone.
        run.Error = std::string("InputError: ") + error.what();
    } catch (const std::exception& error) {
        run.Error = error.what();
    }
    // What stdio still holds in its buffer has to reach the captured stream before that is read
    // back.
    std::fflush(stdout);
    run.Out = testing::internal::GetCapturedStdout();
    run.Err = testing::internal::GetCapturedStderr();
    return run;
}

// Every entry below a folder: its type and mode, which file it is, when it
// was last changed, and a regular file's bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    // Keys are paths relative to the folder, such as "site/robots.txt". Two equal snapshots mean
    // more than equal contents: a file rewritten with the same bytes differs in its time, and one
    // replaced by renaming another over it differs in its inode. A subfolder's own time also gives
    // away a temporary file that was made in it and removed again.
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        struct stat status {};
        // lstat describes a symbolic link itself, where stat would describe what it points to.
        EXPECT_EQ(::lstat(entry.path().c_str(), &status), 0);
        std::string state = "mode " + std::to_string(status.st_mode) + " inode " + std::to_string(status.st_ino)
            + " changed " + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
        if (S_ISREG(status.st_mode))
            state += " bytes " + Contents(entry.path());
        entries[fs::relative(entry.path(), dir).string()] = state;
    }
    return entries;
}

// The counts are held in an array indexed by the reason's enum value.
std::size_t LeftOutFor(const SitemapOutcome& outcome, LeftOut reason)
{
    return outcome.LeftOut[static_cast<std::size_t>(reason)];
}

// Compared with the count of one reason, the sum shows that no page was also counted under
// another.
std::size_t AllLeftOut(const SitemapOutcome& outcome)
{
    std::size_t all = 0;
    for (const std::size_t count : outcome.LeftOut)
        all += count;
    return all;
}

// Whether xmllint reads the file as well-formed XML; what it said if not.
std::string XmlProblems(const fs::path& file)
{
    // With --noout xmllint parses the file without printing it back.
    const ProcessResult result = RunProcess({XMLLINT_PROGRAM, "--noout", file.string()});
    // Anything on standard error counts as a problem, even with exit status 0. The prefix keeps
    // the result from being empty when xmllint fails without a word.
    return result.ExitStatus == 0 && result.Err.empty() ? std::string() : "xmllint: " + result.Err;
}

// Each test gets a work folder with the site one level below it, which leaves room beside the site
// for the dates file and for links that are no part of what is published.
class SitemapRun : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = FreshWorkDir();
        m_root = m_dir / "site";
        fs::create_directories(m_root);
    }

    // The smallest request: no dates file, so the run gives no <lastmod> and writes only into the
    // site.
    SitemapRequest Request() const
    {
        SitemapRequest request;
        request.Root = m_root;
        request.BaseUrl = Base;
        return request;
    }

    // The dates file lies beside the site because a run refuses one inside it. The day is passed
    // in, so a test can play several days without depending on the clock.
    SitemapRequest DatedRequest(const std::string& today) const
    {
        SitemapRequest request = Request();
        request.Dates = m_dir / "sitemap-dates.json";
        request.Today = today;
        return request;
    }

    fs::path m_dir;
    fs::path m_root;
};

// Each reason a page is left out, and its near misses, on a site of that one
// page.
struct PageCase {
    const char* What;
    std::string Path;
    std::string Bytes;
    std::optional<LeftOut> Reason; // none: listed
    std::string Url = {};          // when listed
    std::string RobotsTxt = {};    // none when empty
};

// gtest finds this overload by the type of its argument and prints the case's description in a
// failure, instead of a dump of the struct's bytes.
void PrintTo(const PageCase& test, std::ostream* out)
{
    *out << test.What;
}

// Takes its folders and requests from SitemapRun and adds the parameter, so that each case runs on
// a fresh site.
class PageChoice : public SitemapRun, public testing::WithParamInterface<PageCase> {};

TEST_P(PageChoice, ListsThePageOrLeavesItOutForItsReason)
{
    const PageCase& test = GetParam();
    WriteFile(m_root / test.Path, test.Bytes);
    // Has to be there before the run, which reads its rules to decide on the page. Without it the
    // run makes its own robots.txt, which allows everything.
    if (!test.RobotsTxt.empty())
        WriteFile(m_root / "robots.txt", test.RobotsTxt);
    const RunResult run = RunCapturing(Request());
    ASSERT_EQ(run.Error, "");
    const std::vector<std::string> locs = Locs(Contents(m_root / "sitemap.xml"));
    if (!test.Reason) {
        // The run's messages are printed with a failure, as they carry the counts of each reason.
        EXPECT_EQ(run.Outcome.Listed, 1u) << run.Err;
        EXPECT_EQ(AllLeftOut(run.Outcome), 0u) << run.Err;
        EXPECT_EQ(locs, std::vector<std::string>{test.Url});
    } else {
        EXPECT_EQ(run.Outcome.Listed, 0u) << run.Err;
        EXPECT_EQ(LeftOutFor(run.Outcome, *test.Reason), 1u) << run.Err;
        // Together with the line above: counted once under the expected reason and under no other.
        EXPECT_EQ(AllLeftOut(run.Outcome), 1u) << run.Err;
        EXPECT_EQ(locs, std::vector<std::string>{});
    }
}

// A delayed redirect given to setTimeout as a string, with Windows line ends. The case "another
// script" also assigns through location, but only its hash, and that page stays listed.
const std::string RedirectScript = "<script language=\"javascript\">\r\nsetTimeout(\"location.href=('next.html')\", "
                                   "\"0\");\r\n</script>";
// Nine folders of 200 characters below https://example.com/: 1,829
// characters, and a file name of 218 makes a URL of 2,047.
const std::string DeepFolders = [] {
    std::string folders;
    // File systems commonly limit one name to 255 bytes, so a URL this long needs folders. Each
    // adds 200 letters and a slash: 9 times 201 is 1,809, and the base's 20 make 1,829.
    for (int folder = 0; folder < 9; ++folder)
        folders += std::string(200, 'a') + "/";
    return folders;
}();

// Most reasons stand beside a case that just escapes them. A canonical link is compared after it
// is resolved: "a.html" on shop/a.html means the page itself, and an index page may name its
// folder or its file, but "/docs" without the slash is another URL. For length, 1,829 + 213 + 5 is
// 2,047 and still listed, and one more letter is too long. The last argument makes the test names,
// which gtest requires to be distinct.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageChoice,
    testing::Values(
        PageCase{"a page", "a.html", Page(""), std::nullopt, "https://example.com/a.html"},
        PageCase{"an index page, by its folder", "docs/index.html", Page(""), std::nullopt,
                 "https://example.com/docs/"},
        PageCase{"an HTM page", "old.HTM", Page(""), std::nullopt, "https://example.com/old.HTM"},
        PageCase{"an XHTML page", "feed.xhtml", Page(""), std::nullopt, "https://example.com/feed.xhtml"},
        PageCase{"an XHT page in capitals", "Old.XHT", Page(""), std::nullopt, "https://example.com/Old.XHT"},
        PageCase{"robots NOINDEX", "a.html", Page("<meta name=\"robots\" content=\"NOINDEX\">"), LeftOut::NoIndex},
        PageCase{"robots none", "a.html", Page("<meta name=\"Robots\" content=\"none\">"), LeftOut::NoIndex},
        PageCase{"robots noindex, follow", "a.html", Page("<meta name=\"robots\" content=\"noindex, follow\">"),
                 LeftOut::NoIndex},
        PageCase{"robots that index", "a.html", Page("<meta name=\"robots\" content=\"index, nofollow\">"),
                 std::nullopt, "https://example.com/a.html"},
        PageCase{"noindex for googlebot alone", "a.html", Page("<meta name=\"googlebot\" content=\"noindex\">"),
                 std::nullopt, "https://example.com/a.html"},
        PageCase{"noindex after a tracking pixel's noscript", "a.html",
                 Page("<noscript><img src=\"/pixel.gif\"></noscript>\n<meta name=\"robots\" content=\"noindex\">"),
                 LeftOut::NoIndex},
        PageCase{"noindex in a page in UTF-16", "a.html",
                 Utf16Le("<html><head><meta name=\"robots\" content=\"noindex\"></head><body>Toys</body></html>"),
                 LeftOut::NoIndex},
        PageCase{"a meta refresh", "a.html", Page("<meta http-equiv=\"refresh\" content=\"0; url=b.html\">"),
                 LeftOut::Redirect},
        PageCase{"the redirect script", "a.html", Page(RedirectScript), LeftOut::Redirect},
        PageCase{"another script", "a.html", Page("<script>location.hash = 'top';</script>"), std::nullopt,
                 "https://example.com/a.html"},
        PageCase{"a meta named refresh", "a.html", Page("<meta name=\"refresh\" content=\"0; url=b.html\">"),
                 std::nullopt, "https://example.com/a.html"},
        PageCase{"a canonical link to itself", "a.html",
                 Page("<link rel=\"canonical\" href=\"https://example.com/a.html\">"), std::nullopt,
                 "https://example.com/a.html"},
        PageCase{"a relative canonical link to itself", "shop/a.html", Page("<link rel=\"canonical\" href=\"a.html\">"),
                 std::nullopt, "https://example.com/shop/a.html"},
        PageCase{"an index page's canonical link to its folder", "docs/index.html",
                 Page("<link rel=\"canonical\" href=\"https://example.com/docs/\">"), std::nullopt,
                 "https://example.com/docs/"},
        PageCase{"an index page's canonical link to its file", "docs/index.html",
                 Page("<link rel=\"canonical\" href=\"/docs/index.html\">"), std::nullopt, "https://example.com/docs/"},
        PageCase{"a canonical link percent-encoded", "caf\xC3\xA9.html",
                 Page("<link rel=\"canonical\" href=\"https://example.com/caf%C3%A9.html\">"), std::nullopt,
                 "https://example.com/caf%C3%A9.html"},
        PageCase{"a canonical link to another page", "a.html",
                 Page("<link rel=\"canonical\" href=\"https://example.com/b.html\">"), LeftOut::CanonicalElsewhere},
        PageCase{"a canonical link to another scheme", "a.html",
                 Page("<link rel=\"canonical\" href=\"http://example.com/a.html\">"), LeftOut::CanonicalElsewhere},
        PageCase{"an index page's canonical link without its slash", "docs/index.html",
                 Page("<link rel=\"canonical\" href=\"https://example.com/docs\">"), LeftOut::CanonicalElsewhere},
        PageCase{"a 404 page", "404.html", Page(""), LeftOut::NotFoundPage},
        PageCase{"a folder's 404 page in capitals", "docs/404.HTML", Page(""), LeftOut::NotFoundPage},
        PageCase{"a page about 404s", "404-help.html", Page(""), std::nullopt, "https://example.com/404-help.html"},
        PageCase{"disallowed by robots.txt", "private/a.html", Page(""), LeftOut::RobotsTxt, "",
                 "User-agent: *\nDisallow: /private/\n"},
        PageCase{"disallowed by a pattern to the end", "feed.xhtml", Page(""), LeftOut::RobotsTxt, "",
                 "User-agent: *\nDisallow: /*.xhtml$\n"},
        PageCase{"disallowed for another crawler only", "private/a.html", Page(""), std::nullopt,
                 "https://example.com/private/a.html", "User-agent: googlebot\nDisallow: /private/\n"},
        PageCase{"a URL of 2,047 characters", DeepFolders + std::string(213, 'b') + ".html", Page(""), std::nullopt,
                 Base + DeepFolders + std::string(213, 'b') + ".html"},
        PageCase{"a URL of 2,048 characters", DeepFolders + std::string(214, 'b') + ".html", Page(""),
                 LeftOut::LongUrl}),
    CaseNameFromWhat{});

TEST_F(SitemapRun, CountsEachPageUnderItsFirstReasonInOneLine)
{
    // Eight pages, of which several have more than one reason to be left out. The total stays
    // eight, 2 listed and 6 left out, because a page is counted once; notes.txt is not counted at
    // all.
    WriteFile(m_root / "index.html", Page(""));
    WriteFile(m_root / "about.html", Page(""));
    WriteFile(m_root / "notes.txt", "not a page");
    // A 404 page with noindex counts as a 404 page, and is not even read.
    WriteFile(m_root / "404.html", Page("<meta name=\"robots\" content=\"noindex\">"));
    // Disallowed by robots.txt and marked noindex: it counts under robots-txt, which is asked
    // first. With drafts/b.html that makes the 2 in the line below.
    WriteFile(m_root / "drafts/a.html", Page("<meta name=\"robots\" content=\"noindex\">"));
    WriteFile(m_root / "drafts/b.html", Page(""));
    // Has both noindex and the redirect script, and counts as noindex.
    WriteFile(m_root / "old.html", Page("<meta name=\"robots\" content=\"noindex\">" + RedirectScript));
    WriteFile(m_root / "moved.html", Page(RedirectScript));
    WriteFile(m_root / "print.html", Page("<link rel=\"canonical\" href=\"/about.html\">"));
    WriteFile(m_root / "robots.txt", "User-agent: *\nDisallow: /drafts/\n");
    const RunResult run = RunCapturing(Request());
    ASSERT_EQ(run.Error, "");
    // The whole of standard error is compared, so a stray warning fails the test too. Reasons with
    // no page are still printed, as "0 long-url".
    EXPECT_EQ(run.Err,
              "metatag-compose: 2 pages listed; left out: 1 not-found-page, 0 long-url, 2 robots-txt, "
              "1 noindex, 1 redirect, 1 canonical-elsewhere\n");
    // The order is that of the file paths, about.html before index.html. Sorted by URL, the bare
    // folder would come first.
    EXPECT_EQ(Locs(Contents(m_root / "sitemap.xml")),
              (std::vector<std::string>{"https://example.com/about.html", "https://example.com/"}));
}

TEST_F(SitemapRun, EscapesAmpersandsAndApostrophesAndWritesWellFormedXml)
{
    // The space is percent-encoded for the URL, while the ampersand and the apostrophe are legal
    // in a URL path and stay, so they are the ones that XML has to escape.
    WriteFile(m_root / "Tom & Jerry's.html", Page(""));
    // These three characters are percent-encoded in the URL, as %3C, %3E and %22, so nothing is
    // left of them for XML to escape.
    WriteFile(m_root / "a<b>\".html", Page(""));
    const RunResult run = RunCapturing(Request());
    ASSERT_EQ(run.Error, "");
    const std::string sitemap = Contents(m_root / "sitemap.xml");
    EXPECT_NE(sitemap.find("<loc>https://example.com/Tom%20&amp;%20Jerry&apos;s.html</loc>"), std::string::npos)
        << sitemap;
    EXPECT_NE(sitemap.find("<loc>https://example.com/a%3Cb%3E%22.html</loc>"), std::string::npos) << sitemap;
    EXPECT_EQ(XmlProblems(m_root / "sitemap.xml"), "");
}

TEST_F(SitemapRun, PastFiftyThousandPagesWritesAnIndexAndLeavesOldNumberedFilesAlone)
{
    // One more than a single sitemap file may list, which is the smallest site that needs an
    // index.
    constexpr int Pages = 50001;
    const std::string tiny = "<title>t</title>";
    // Counting from 100000 gives each name six digits, so that the order of names is the order of
    // numbers: p100000 to p149999 fill the first file and p150000 is alone in the second.
    for (int number = 0; number < Pages; ++number)
        WriteFile(m_root / ("p" + std::to_string(100000 + number) + ".html"), tiny);
    RunResult run = RunCapturing(Request());
    ASSERT_EQ(run.Error, "");
    EXPECT_EQ(run.Outcome.Listed, static_cast<std::size_t>(Pages));
    const std::string index = Contents(m_root / "sitemap.xml");
    EXPECT_NE(index.find("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"), std::string::npos);
    EXPECT_EQ(Locs(index),
              (std::vector<std::string>{"https://example.com/sitemap-1.xml", "https://example.com/sitemap-2.xml"}));
    const std::vector<std::string> first = Locs(Contents(m_root / "sitemap-1.xml"));
    const std::vector<std::string> second = Locs(Contents(m_root / "sitemap-2.xml"));
    EXPECT_EQ(first.size(), 50000u);
    EXPECT_EQ(first.front(), "https://example.com/p100000.html");
    EXPECT_EQ(second, std::vector<std::string>{"https://example.com/p150000.html"});
    for (const char* name : {"sitemap.xml", "sitemap-1.xml", "sitemap-2.xml"})
        EXPECT_EQ(XmlProblems(m_root / name), "") << name;
    // Crawlers are pointed to the index alone, which leads them to the numbered files.
    EXPECT_EQ(Contents(m_root / "robots.txt"), "User-agent: *\nAllow: /\nSitemap: https://example.com/sitemap.xml\n");

    // Two pages fewer: one file again. The numbered files of the run before
    // are left as they were, and named.
    const std::string oldFirst = Contents(m_root / "sitemap-1.xml");
    // 50,001 less 2 is 49,999, which one file can hold.
    fs::remove(m_root / "p100000.html");
    fs::remove(m_root / "p100001.html");
    run = RunCapturing(Request());
    ASSERT_EQ(run.Error, "");
    const std::string sitemap = Contents(m_root / "sitemap.xml");
    EXPECT_NE(sitemap.find("<urlset"), std::string::npos);
    EXPECT_EQ(Locs(sitemap).size(), 49999u);
    // The old file still lists p100000.html, which is gone. A run does not delete or rewrite such
    // files; it names them on standard error for the user to deal with.
    EXPECT_EQ(Contents(m_root / "sitemap-1.xml"), oldFirst);
    EXPECT_TRUE(fs::exists(m_root / "sitemap-2.xml"));
    EXPECT_NE(run.Err.find("\"sitemap-1.xml\", \"sitemap-2.xml\" are no longer listed by sitemap.xml"),
              std::string::npos)
        << run.Err;
}

TEST_F(SitemapRun, WithoutDatesGivesNoLastmod)
{
    WriteFile(m_root / "index.html", Page(""));
    const RunResult run = RunCapturing(Request());
    ASSERT_EQ(run.Error, "");
    // Searches for the bare word, so that an empty <lastmod> element would fail as well.
    EXPECT_EQ(Contents(m_root / "sitemap.xml").find("lastmod"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_dir / "sitemap-dates.json"));
}

// The dates file's pages: each key and its lastmod.
std::map<std::string, std::string> DatesOf(const fs::path& file)
{
    std::map<std::string, std::string> dates;
    const nlohmann::json json = nlohmann::json::parse(Contents(file));
    // The keys are paths within the site, such as "new.html", not URLs. at() throws when "pages"
    // or "lastmod" is missing, which fails the test that called.
    for (const auto& page : json.at("pages").items())
        dates[page.key()] = page.value().at("lastmod").get<std::string>();
    return dates;
}

// Each page is named for what happens to it on the second day. Its date should move only when the
// title, the description or the visible text changes, not with white space, comments or
// attributes.
TEST_F(SitemapRun, DatesFollowWhatAReaderSeesThroughRunsADayApart)
{
    const std::string description = "<meta name=\"description\" content=\"Made by hand\">";
    WriteFile(m_root / "same.html", Page(description, "<p>Oak trains</p>\n<!-- built 2024-05-01 10:00 -->"));
    WriteFile(m_root / "minified.html", Page(description, "<ul>\n  <li>One</li>\n  <li>Two</li>\n</ul>"));
    WriteFile(m_root / "restyled.html", Page(description, "<p class=\"old\">Oak trains</p>"));
    WriteFile(m_root / "retitled.html", Page(description, "<p>Oak trains</p>", "Toys"));
    WriteFile(m_root / "described.html", Page(description));
    WriteFile(m_root / "rewritten.html", Page(description, "<p>Oak trains</p>"));
    WriteFile(m_root / "gone.html", Page(description));
    WriteFile(m_root / "hidden.html", Page(description));
    RunResult run = RunCapturing(DatedRequest("2024-05-01"));
    ASSERT_EQ(run.Error, "");
    EXPECT_EQ(run.Outcome.Listed, 8u);
    // With no dates file to go by, each page gets the day of the run.
    for (const auto& [loc, lastmod] : Listed(Contents(m_root / "sitemap.xml")))
        EXPECT_EQ(lastmod, "2024-05-01") << loc;

    // A rebuild a day later: bytes that no reader sees change, and some text.
    WriteFile(m_root / "same.html",
              Page(description, "\n    <p>Oak\n      trains</p>\n    <!-- built 2024-05-02 09:30 -->\n"));
    WriteFile(m_root / "minified.html", Page(description, "<ul><li>One</li><li>Two</li></ul>"));
    WriteFile(m_root / "restyled.html", Page(description, "<p class=\"new\" id=\"x\">Oak trains</p>"));
    WriteFile(m_root / "retitled.html", Page(description, "<p>Oak trains</p>", "Wooden toys"));
    WriteFile(m_root / "described.html", Page("<meta name=\"description\" content=\"Made by hand in Devon\">"));
    WriteFile(m_root / "rewritten.html", Page(description, "<p>Oak trains and dolls</p>"));
    fs::remove(m_root / "gone.html");
    // Still on disk but no longer listed, so it has to leave both the sitemap and the dates file,
    // like the page that was removed.
    WriteFile(m_root / "hidden.html", Page(description + "<meta name=\"robots\" content=\"noindex\">"));
    WriteFile(m_root / "new.html", Page(description));
    run = RunCapturing(DatedRequest("2024-05-02"));
    ASSERT_EQ(run.Error, "");
    // Seven pages: the eight of the day before, less gone.html and hidden.html, plus new.html.
    // Three keep the first day's date because a reader sees no change in them.
    const std::map<std::string, std::string> expected{
        {"https://example.com/described.html", "2024-05-02"}, {"https://example.com/minified.html", "2024-05-01"},
        {"https://example.com/new.html", "2024-05-02"},       {"https://example.com/restyled.html", "2024-05-01"},
        {"https://example.com/retitled.html", "2024-05-02"},  {"https://example.com/rewritten.html", "2024-05-02"},
        {"https://example.com/same.html", "2024-05-01"},
    };
    const auto listed = Listed(Contents(m_root / "sitemap.xml"));
    // Collecting into a map drops the order, so this compares pages and dates only.
    EXPECT_EQ((std::map<std::string, std::string>(listed.begin(), listed.end())), expected);
    EXPECT_EQ(DatesOf(m_dir / "sitemap-dates.json"),
              (std::map<std::string, std::string>{{"described.html", "2024-05-02"},
                                                  {"minified.html", "2024-05-01"},
                                                  {"new.html", "2024-05-02"},
                                                  {"restyled.html", "2024-05-01"},
                                                  {"retitled.html", "2024-05-02"},
                                                  {"rewritten.html", "2024-05-02"},
                                                  {"same.html", "2024-05-01"}}));

    // A day later again, with nothing changed: no file is written.
    const auto before = Snapshot(m_dir);
    // The date passed in is new but must show up nowhere: the unchanged pages keep their dates,
    // and so the files keep their bytes, times and inodes.
    run = RunCapturing(DatedRequest("2024-05-03"));
    ASSERT_EQ(run.Error, "");
    EXPECT_FALSE(run.Outcome.WouldChange);
    EXPECT_EQ(Snapshot(m_dir), before);
}

TEST_F(SitemapRun, MakesARobotsTxtWhenThereIsNone)
{
    WriteFile(m_root / "index.html", Page(""));
    const RunResult run = RunCapturing(Request());
    ASSERT_EQ(run.Error, "");
    // The same text as in the large site's test: the line names sitemap.xml whether that is a list
    // of pages or an index.
    EXPECT_EQ(Contents(m_root / "robots.txt"), "User-agent: *\nAllow: /\nSitemap: https://example.com/sitemap.xml\n");
}

TEST_F(SitemapRun, KeepsTheUsersRobotsTxtByteForByteAndItsModeWithOneSitemapLine)
{
    WriteFile(m_root / "index.html", Page(""));
    WriteFile(m_root / "drafts/next.html", Page(""));
    const std::string rules = "# Rules\r\nUser-agent: *\r\nDisallow: /drafts/  # not yet\r\n\r\n"
                              "Sitemap: https://shop.example.net/sitemap.xml\r\n";
    // The last Sitemap line differs from the run's own only in the case of the host, so it counts
    // as the same one and is rewritten where it stands. The shop's line belongs to another site
    // and stays. The file ends without a line break, and must still do so afterwards.
    WriteFile(m_root / "robots.txt", rules + "Sitemap: https://EXAMPLE.com/sitemap.xml\r\n# end");
    // A mode that a newly created file would hardly have by default, so a replacement that forgot
    // to carry it over would show.
    fs::permissions(m_root / "robots.txt", fs::perms(0640));
    SitemapRequest request = Request();
    // Without the closing slash, which must give the same URLs as with it.
    request.BaseUrl = "https://example.com";
    const RunResult run = RunCapturing(request);
    ASSERT_EQ(run.Error, "");
    EXPECT_EQ(Contents(m_root / "robots.txt"), rules + "Sitemap: https://example.com/sitemap.xml\r\n# end");
    EXPECT_EQ(fs::status(m_root / "robots.txt").permissions(), fs::perms(0640));
    // The Disallow line is obeyed in spite of the comment and the carriage return after it, so the
    // draft is left out.
    EXPECT_EQ(Locs(Contents(m_root / "sitemap.xml")), std::vector<std::string>{"https://example.com/"});

    // Now there is no line for this site, so one is added at the end, with the line ends that the
    // file already uses.
    WriteFile(m_root / "robots.txt", rules);
    EXPECT_EQ(RunCapturing(request).Error, "");
    EXPECT_EQ(Contents(m_root / "robots.txt"), rules + "Sitemap: https://example.com/sitemap.xml\r\n");
}

TEST_F(SitemapRun, WritesNothingThatWouldNotChange)
{
    WriteFile(m_root / "index.html", Page(""));
    WriteFile(m_root / "robots.txt", "User-agent: *\nDisallow:\n");
    RunResult run = RunCapturing(DatedRequest("2024-05-01"));
    ASSERT_EQ(run.Error, "");
    // The first run has a sitemap, a dates file and a Sitemap line to write. WouldChange is also
    // set by a run that does write, not only by one with --check.
    EXPECT_TRUE(run.Outcome.WouldChange);
    const auto before = Snapshot(m_dir);
    run = RunCapturing(DatedRequest("2024-05-01"));
    ASSERT_EQ(run.Error, "");
    EXPECT_FALSE(run.Outcome.WouldChange);
    EXPECT_EQ(Snapshot(m_dir), before);

    // A page's change writes the sitemap, and only what changed.
    WriteFile(m_root / "about.html", Page(""));
    // Taken after the new page is written but before the run, as the state that the run has to
    // leave alone.
    const auto robotsBefore = Snapshot(m_dir).at("site/robots.txt");
    run = RunCapturing(DatedRequest("2024-05-02"));
    ASSERT_EQ(run.Error, "");
    EXPECT_TRUE(run.Outcome.WouldChange);
    // The Sitemap line was added by the first run, so robots.txt has nothing to gain from the
    // second page and must not be replaced.
    EXPECT_EQ(Snapshot(m_dir).at("site/robots.txt"), robotsBefore);
    EXPECT_NE(Snapshot(m_dir).at("site/sitemap.xml"), before.at("site/sitemap.xml"));
}

// Runs in `dir`, so that the paths and the diff's names are relative to it.
class InFolder {
public:
    explicit InFolder(const fs::path& dir)
        : m_before(fs::current_path())
    {
        fs::current_path(dir);
    }
    ~InFolder() { fs::current_path(m_before); }

private:
    fs::path m_before;
};

TEST_F(SitemapRun, CheckWritesNothingAndShowsTheDiffThatARunWouldApply)
{
    WriteFile(m_root / "index.html", Page(""));
    WriteFile(m_root / "shop/toys.html", Page(""));
    WriteFile(m_root / "robots.txt", "User-agent: *\nDisallow: /drafts/\n");
    // The test goes on using m_dir after this, so that has to be an absolute path.
    const InFolder inDir(m_dir);
    SitemapRequest request;
    // Relative, because the diff takes its file names from it: "site" gives "a/site/robots.txt".
    request.Root = "site";
    request.BaseUrl = Base;
    request.Dates = "sitemap-dates.json";
    request.Today = "2024-05-01";
    request.Check = true;

    const auto before = Snapshot(m_dir);
    RunResult run = RunCapturing(request);
    ASSERT_EQ(run.Error, "");
    EXPECT_TRUE(run.Outcome.WouldChange);
    // Neither the sitemap nor the dates file may appear, and robots.txt must keep even its time.
    EXPECT_EQ(Snapshot(m_dir), before);
    EXPECT_NE(run.Out.find("--- a/site/robots.txt\n+++ b/site/robots.txt\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("+Sitemap: https://example.com/sitemap.xml\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("+++ b/site/sitemap.xml\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("+++ b/sitemap-dates.json\n"), std::string::npos) << run.Out;

    // The diff applied by hand makes the files a run would write: the run
    // then finds nothing to change, and --check nothing to show.
    ProcessOptions patch;
    // The captured output goes to patch as it is, so a message printed among the diffs could break
    // it. Such messages belong on standard error.
    patch.Input = run.Out;
    patch.WorkingDirectory = m_dir.string();
    // -p1 strips the "a/" and "b/" from the names, which are then found below the work folder.
    // --batch keeps patch from asking questions and --forward from trying a patch in reverse.
    const ProcessResult patched = RunProcess({"patch", "-p1", "--batch", "--forward", "--silent"}, patch);
    ASSERT_EQ(patched.ExitStatus, 0) << patched.Out << patched.Err;
    request.Check = false;
    run = RunCapturing(request);
    ASSERT_EQ(run.Error, "");
    // Holds only if the patched files match byte for byte what the run would write, dates
    // included; that is why the request keeps its day.
    EXPECT_FALSE(run.Outcome.WouldChange);
    request.Check = true;
    run = RunCapturing(request);
    EXPECT_FALSE(run.Outcome.WouldChange);
    EXPECT_EQ(run.Out, "");
}

// What a test does at the moment the writer locks the site's folder, once
// every page and file has been read: another program's change.
std::function<void()> AtLock;

int ChangeAtLock(const char* call)
{
    // Emptied before it is called, so the change is made at the first lock only and a later one
    // finds nothing to do. The test sets it again for each run.
    if (AtLock && std::strcmp(call, "flock") == 0)
        std::exchange(AtLock, nullptr)();
    return 0;
}

TEST_F(SitemapRun, KeepsWhatAnotherProgramWritesWhileItRuns)
{
    WriteFile(m_root / "index.html", Page(""));
    // Stays in force for the three runs below, each with its own change in AtLock.
    SetFileSystemFaultHook(&ChangeAtLock);
    const std::string rules = "User-agent: *\nDisallow:\n";

    // robots.txt edited by hand after the run read it.
    WriteFile(m_root / "robots.txt", rules);
    // Captures by reference, which is sound because the run that calls it ends before this scope
    // does.
    AtLock = [&] { WriteFile(m_root / "robots.txt", rules + "Disallow: /drafts/\n"); };
    RunResult run = RunCapturing(Request());
    EXPECT_NE(run.Error.find("changed since it was read"), std::string::npos) << run.Error;
    EXPECT_EQ(Contents(m_root / "robots.txt"), rules + "Disallow: /drafts/\n");
    // The refusal covers the whole set of files: the sitemap was not in dispute, yet it is not
    // written either.
    EXPECT_FALSE(fs::exists(m_root / "sitemap.xml"));

    // A sitemap.xml that another program writes meanwhile.
    AtLock = [&] { WriteFile(m_root / "sitemap.xml", "theirs"); };
    run = RunCapturing(Request());
    EXPECT_NE(run.Error, "");
    EXPECT_EQ(Contents(m_root / "sitemap.xml"), "theirs");
    EXPECT_EQ(Contents(m_root / "robots.txt"), rules + "Disallow: /drafts/\n");

    // The dates file, written first, edited: nothing of the site is written.
    fs::remove(m_root / "sitemap.xml");
    const auto siteBefore = Snapshot(m_root);
    WriteFile(m_dir / "sitemap-dates.json", "{\"pages\": {}}\n");
    // The edit adds one space and leaves the JSON's meaning as it was. It still has to be noticed,
    // since the user's bytes would be lost.
    AtLock = [&] { WriteFile(m_dir / "sitemap-dates.json", "{\"pages\": {} }\n"); };
    run = RunCapturing(DatedRequest("2024-05-01"));
    EXPECT_NE(run.Error.find("changed since it was read"), std::string::npos) << run.Error;
    EXPECT_EQ(Contents(m_dir / "sitemap-dates.json"), "{\"pages\": {} }\n");
    EXPECT_EQ(Snapshot(m_root), siteBefore);
    // The hook is shared by the process and would otherwise reach the tests that follow. An ASSERT
    // above would return before this line and leave it set.
    SetFileSystemFaultHook(nullptr);
}

TEST_F(SitemapRun, RefusesABaseUrlThatIsNoAbsoluteHttpUrlAndWritesNothing)
{
    WriteFile(m_root / "index.html", Page(""));
    const auto before = Snapshot(m_dir);
    // In turn: empty, no scheme, a path alone, another scheme, no host, a query, a fragment, and a
    // space in the host.
    for (const char* url : {"", "example.com", "/", "ftp://example.com/", "https://", "https://example.com/?lang=en",
                            "https://example.com/#top", "https://exa mple.com/"}) {
        SitemapRequest request = DatedRequest("2024-05-01");
        request.BaseUrl = url;
        const RunResult run = RunCapturing(request);
        // Position 0, so the message has to begin with this text and not just contain it.
        EXPECT_EQ(run.Error.find("InputError: --base-url is not an absolute http(s) URL"), 0u) << url << run.Error;
        EXPECT_EQ(Snapshot(m_dir), before) << url;
    }
}

TEST_F(SitemapRun, WritesNothingWhenAPageCannotBeRead)
{
    WriteFile(m_root / "index.html", Page(""));
    std::string deep = "<html><head><template>";
    // 600 levels are past the 512 that the reader allows. The elements are never closed, and they
    // sit in a template in the head, so the limit has to hold there as well as in the body.
    for (int level = 0; level < 600; ++level)
        deep += "<div>";
    WriteFile(m_root / "deep.html", deep);
    WriteFile(m_root / "robots.txt", "User-agent: *\nDisallow:\n");
    const auto before = Snapshot(m_dir);
    const RunResult run = RunCapturing(DatedRequest("2024-05-01"));
    // An unreadable page is not thrown as an error. It is counted in Unreadable and named on
    // standard error, and the run goes on to look at the other pages.
    ASSERT_EQ(run.Error, "");
    EXPECT_EQ(run.Outcome.Unreadable, 1u);
    // index.html is still counted as listed although no file is written: the count is of the pages
    // that would have gone in.
    EXPECT_EQ(run.Outcome.Listed, 1u);
    EXPECT_EQ(Snapshot(m_dir), before);
    EXPECT_NE(run.Err.find("metatag-compose: \"deep.html\": the page nests elements more than 512 deep"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("1 could not be read: nothing written\n"), std::string::npos) << run.Err;
}

TEST_F(SitemapRun, RefusesADatesFileThatIsNotOneAndLeavesItAlone)
{
    WriteFile(m_root / "index.html", Page(""));
    // Valid JSON that even has a "pages" key, as a mistyped path to some other settings file
    // might. The key "defaults" gives it away, and the message has to name it.
    const std::string site = "{\"defaults\": {\"baseUrl\": \"https://example.com/\"}, \"pages\": []}";
    WriteFile(m_dir / "sitemap-dates.json", site);
    const auto before = Snapshot(m_dir);
    const RunResult run = RunCapturing(DatedRequest("2024-05-01"));
    EXPECT_NE(run.Error.find("InputError: the dates file"), std::string::npos) << run.Error;
    EXPECT_NE(run.Error.find("\"defaults\""), std::string::npos) << run.Error;
    EXPECT_EQ(Snapshot(m_dir), before);
}

TEST_F(SitemapRun, RefusesADatesFileInsideTheSite)
{
    WriteFile(m_root / "index.html", Page(""));
    // Makes the site reachable under a second path, whose text does not start with the site's own.
    fs::create_directory_symlink(m_root, m_dir / "link");
    const auto before = Snapshot(m_dir);
    // Comparing the paths as text would miss the last two, which go through the link. In two of
    // the five the folder "data" does not exist, so the check has to work for a path that can be
    // resolved only in part.
    for (const fs::path& dates : {m_root / "dates.json", m_root / "data" / "dates.json", m_root / "." / "d.json",
                                  m_dir / "link" / "d.json", m_dir / "link" / "data" / "d.json"}) {
        SitemapRequest request = DatedRequest("2024-05-01");
        request.Dates = dates;
        const RunResult run = RunCapturing(request);
        EXPECT_NE(run.Error.find("InputError: the dates file"), std::string::npos) << run.Error;
        EXPECT_NE(run.Error.find("which is published"), std::string::npos) << run.Error;
        EXPECT_EQ(Snapshot(m_dir), before) << dates;
    }
}

} // namespace
