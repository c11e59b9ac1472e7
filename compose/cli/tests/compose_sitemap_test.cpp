// metatag-compose sitemap as a user runs it: the files it writes, its check,
// the base URL from the command line or a site file, the dates it gives.
#include "compose/testsupport/foldersnapshot.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The frame is fixed, so two pages made here differ only in the head and body that a test passes.
std::string Page(const std::string& head, const std::string& body = "<p>Text</p>")
{
    return "<!DOCTYPE html>\n<html><head>\n<meta charset=\"utf-8\">\n" + head + "\n</head><body>" + body
        + "</body></html>\n";
}

// Runs the program inside dir, so that relative names such as "www", "site.json" and "dates.json"
// mean files of this test's own folder. The arguments come by value because the program and its
// subcommand are put in front of them: {"www", "--check"} is run as the program, sitemap, www,
// --check.
ProcessResult Sitemap(const fs::path& dir, std::vector<std::string> arguments, const char* sourceDateEpoch = nullptr)
{
    arguments.insert(arguments.begin(), {COMPOSE_PROGRAM, "sitemap"});
    ProcessOptions options;
    options.WorkingDirectory = dir.string();
    // Only a null pointer leaves the variable out of the options; an empty text would still be
    // passed on as SOURCE_DATE_EPOCH.
    if (sourceDateEpoch)
        options.Environment = {std::string("SOURCE_DATE_EPOCH=") + sourceDateEpoch};
    return RunProcess(arguments, options);
}

// How a sitemap without language versions begins. A site with a translation group has another root
// element, with the xhtml namespace, so this text does not fit there.
const std::string UrlSet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";

class SitemapProgram : public testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(dir / "www" / "index.html", Page("<title>Home</title>"));
        WriteFile(dir / "www" / "about.html", Page("<title>About</title>"));
        WriteFile(dir / "www" / "hidden.html", Page("<title>Hidden</title><meta name=\"robots\" content=\"noindex\">"));
        // It has no robots tag, so its absence from the sitemap tests another rule than the one
        // that hides hidden.html.
        WriteFile(dir / "www" / "404.html", Page("<title>Not found</title>"));
    }
    // Set when the fixture is constructed, thus before SetUp writes into it.
    const fs::path dir = FreshWorkDir();
};

TEST_F(SitemapProgram, WritesTheSitemapAndRobotsTxtThenFindsThemInStep)
{
    const ProcessResult first = Sitemap(dir, {"www", "--base-url", "https://example.com/"});
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    // Messages go to the error stream; standard output stays empty unless a check has a diff to
    // show.
    EXPECT_EQ(first.Out, "");
    // Four pages less hidden.html and 404.html.
    EXPECT_NE(first.Err.find("2 pages listed"), std::string::npos) << first.Err;
    const std::string sitemap = Contents(dir / "www" / "sitemap.xml");
    EXPECT_EQ(sitemap.substr(0, UrlSet.size()), UrlSet);
    // The folder's index page is listed by the folder's URL, while about.html keeps its file name.
    EXPECT_NE(sitemap.find("<loc>https://example.com/</loc>"), std::string::npos) << sitemap;
    EXPECT_NE(sitemap.find("<loc>https://example.com/about.html</loc>"), std::string::npos) << sitemap;
    EXPECT_EQ(sitemap.find("hidden"), std::string::npos) << sitemap;
    EXPECT_EQ(sitemap.find("404"), std::string::npos) << sitemap;
    // Without --dates no page gets a date.
    EXPECT_EQ(sitemap.find("lastmod"), std::string::npos) << sitemap;
    EXPECT_EQ(Contents(dir / "www" / "robots.txt"),
              "User-agent: *\nAllow: /\nSitemap: https://example.com/sitemap.xml\n");

    const auto before = Snapshot(dir);
    const ProcessResult check = Sitemap(dir, {"www", "--base-url", "https://example.com/", "--check"});
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    EXPECT_EQ(check.Out, "");

    // A new page: check shows the diff and writes nothing; the site file's
    // baseUrl serves as well as --base-url.
    WriteFile(dir / "www" / "shop" / "index.html", Page("<title>Shop</title>"));
    // "pages" is empty and yet the shop must turn up, so the listing comes from the files in the
    // folder, not from the site file's entries. The file lies beside www, not in it.
    WriteFile(dir / "site.json", R"({"defaults": {"baseUrl": "https://example.com/"}, "pages": []})");
    // Taken after both files are written, so that a difference later can only come from the check
    // itself.
    const auto withShop = Snapshot(dir);
    const ProcessResult drift = Sitemap(dir, {"www", "--site", "site.json", "--check"});
    // 3 means that the files are out of step, as distinct from 2 for input that cannot be used.
    EXPECT_EQ(drift.ExitStatus, 3) << drift.Err;
    // The first "+" is the diff's mark; the two spaces after it are the sitemap line's own
    // indentation.
    EXPECT_NE(drift.Out.find("+  <url><loc>https://example.com/shop/</loc></url>"), std::string::npos) << drift.Out;
    EXPECT_EQ(Snapshot(dir), withShop);
    // The same arguments without --check do write, which puts the new page into the sitemap.
    EXPECT_EQ(Sitemap(dir, {"www", "--site", "site.json"}).ExitStatus, 0);
    EXPECT_NE(Contents(dir / "www" / "sitemap.xml").find("https://example.com/shop/"), std::string::npos);
}

// Each page's lastmod is the day its content last changed: the run's date
// from SOURCE_DATE_EPOCH, kept while only bytes no reader sees change.
TEST_F(SitemapProgram, GivesEachPageTheDayItsContentLastChanged)
{
    // Nothing here creates dates.json, so the first run has to do without it. The second can know
    // the earlier day only from what the first left in the folder.
    const std::vector<std::string> arguments{"www", "--base-url", "https://example.com/", "--dates", "dates.json"};
    ASSERT_EQ(Sitemap(dir, arguments, "1714521600").ExitStatus, 0); // 2024-05-01
    // The bytes change but only by a comment, so the page keeps its first date; about.html below
    // gets a new title and with it the new date.
    WriteFile(dir / "www" / "index.html", Page("<title>Home</title><!-- built again -->"));
    WriteFile(dir / "www" / "about.html", Page("<title>About us</title>"));
    ASSERT_EQ(Sitemap(dir, arguments, "1714608000").ExitStatus, 0); // a day later
    const std::string sitemap = Contents(dir / "www" / "sitemap.xml");
    // Location and date are sought as one string. Two separate searches would also pass with the
    // dates of the two pages swapped.
    EXPECT_NE(sitemap.find("<loc>https://example.com/</loc><lastmod>2024-05-01</lastmod>"), std::string::npos)
        << sitemap;
    EXPECT_NE(sitemap.find("<loc>https://example.com/about.html</loc><lastmod>2024-05-02</lastmod>"), std::string::npos)
        << sitemap;
    // A date that is no number is refused like an unusable argument, not replaced by today's.
    EXPECT_EQ(Sitemap(dir, arguments, "tomorrow").ExitStatus, 2);
}

// The audit finds a page that the sitemap lists but that is kept out of
// the index since: its sitemap no longer says what to index.
TEST_F(SitemapProgram, ThePagesItListsAndTheIndexKeepsOutAreAnAuditsFinding)
{
    // This sitemap lists both pages and is not written again, so the edits below leave it behind
    // the pages.
    ASSERT_EQ(Sitemap(dir, {"www", "--base-url", "https://example.com/"}).ExitStatus, 0);
    // The same audit runs before and after the edits, so a finding that appears only the second
    // time is due to them.
    const auto audit = [this] {
        ProcessOptions options;
        options.WorkingDirectory = dir.string();
        return RunProcess(
            {COMPOSE_PROGRAM, "audit", "www", "--base-url", "https://example.com/", "--fail-on", "error", "--json"},
            options);
    };
    EXPECT_EQ(audit().Out.find("sitemap-lists-excluded"), std::string::npos);
    WriteFile(dir / "www" / "about.html", Page("<title>About</title><meta name=\"robots\" content=\"noindex\">"));
    WriteFile(dir / "www" / "index.html", Page("<title>Home</title><link rel=\"canonical\" href=\"/about.html\">"));
    const ProcessResult found = audit();
    std::size_t count = 0;
    // The quotes belong to the text sought, so that only the whole JSON string counts and not a
    // longer name containing it.
    for (std::size_t at = found.Out.find("\"sitemap-lists-excluded\""); at != std::string::npos;
         at = found.Out.find("\"sitemap-lists-excluded\"", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << found.Out; // on each page, and in the counts
    EXPECT_NE(found.Out.find("listed in the sitemap, but noindex"), std::string::npos) << found.Out;
    EXPECT_NE(found.Out.find("listed in the sitemap, but with its canonical link elsewhere"), std::string::npos)
        << found.Out;
}

// A host that serves index.htm for its folder: the site file says so, and
// the sitemap names the folder, which the page's canonical link names too.
TEST_F(SitemapProgram, TakesTheSiteFilesIndexFilesForTheirFolders)
{
    // Otherwise the fixture's index.html would stand for the root folder beside index.htm.
    fs::remove(dir / "www" / "index.html");
    // The canonical link names the file, the one in docs names the folder. With index.htm as an
    // index file both mean the page's own URL, so neither page may be dropped as having its
    // canonical elsewhere.
    WriteFile(dir / "www" / "index.htm", Page("<title>Home</title><link rel=\"canonical\" href=\"/index.htm\">"));
    WriteFile(dir / "www" / "docs" / "index.htm",
              Page("<title>Docs</title><link rel=\"canonical\" href=\"https://example.com/docs/\">"));
    WriteFile(dir / "site.json",
              R"({"defaults": {"baseUrl": "https://example.com/", "indexFiles": ["index.htm"]}, "pages": []})");
    const ProcessResult run = Sitemap(dir, {"www", "--site", "site.json"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    // The two index.htm pages and about.html; hidden.html and 404.html stay out as before.
    EXPECT_NE(run.Err.find("3 pages listed"), std::string::npos) << run.Err;
    const std::string sitemap = Contents(dir / "www" / "sitemap.xml");
    for (const char* url : {"<loc>https://example.com/</loc>", "<loc>https://example.com/docs/</loc>",
                            "<loc>https://example.com/about.html</loc>"})
        EXPECT_NE(sitemap.find(url), std::string::npos) << url << " not in\n" << sitemap;
    EXPECT_EQ(sitemap.find("index.htm"), std::string::npos) << sitemap;

    // Without the site file's word, index.htm is a page of its own, whose
    // canonical link names another URL.
    const ProcessResult plain = Sitemap(dir, {"www", "--base-url", "https://example.com/"});
    ASSERT_EQ(plain.ExitStatus, 0) << plain.Err;
    EXPECT_NE(Contents(dir / "www" / "sitemap.xml").find("<loc>https://example.com/index.htm</loc>"),
              std::string::npos);
    EXPECT_NE(plain.Err.find("1 canonical-elsewhere"), std::string::npos) << plain.Err;
}

TEST_F(SitemapProgram, RefusesAnUnusableBaseUrlWithNothingWritten)
{
    // One snapshot serves all the cases, so a file left behind by any of them fails the test.
    const auto before = Snapshot(dir);
    // In turn: no scheme, a scheme other than http or https, a query, no base URL at all, and a
    // base URL together with a site file. The last argument labels a failing case.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"www", "--base-url", "example.com"},
             {"www", "--base-url", "ftp://example.com/"},
             {"www", "--base-url", "https://example.com/?page=1"},
             {"www"},
             {"www", "--base-url", "https://example.com/", "--site", "site.json"},
         }) {
        const ProcessResult result = Sitemap(dir, arguments);
        EXPECT_EQ(result.ExitStatus, 2) << arguments.back();
        EXPECT_EQ(result.Out, "");
        EXPECT_NE(result.Err, "") << arguments.back();
        EXPECT_EQ(Snapshot(dir), before) << arguments.back();
    }
}

} // namespace

namespace {

// A group of language versions in the site file: each member's <url> lists
// every version, itself included, and x-default, as xhtml:link elements,
// with the xhtml namespace on the root (Google Search Central, localized
// versions in a sitemap); pages outside the group have none.
TEST_F(SitemapProgram, ListsEachLanguageVersionsGroupOnEveryMember)
{
    // Replaces two of the fixture's pages and adds the German and French ones.
    for (const char* file : {"index.html", "de/index.html", "fr/index.html", "about.html"})
        WriteFile(dir / "www" / file, Page("<title>T</title>"));
    // Only the German page declares the group; the other two members have bare entries. Their
    // links must therefore be derived from its "translations", with "lang" giving the German
    // page's own language.
    WriteFile(dir / "site.json", R"({"defaults": {"baseUrl": "https://example.com/"},
      "pages": [{"file": "de/index.html", "lang": "de",
                 "translations": {"en": "index.html", "fr-CA": "fr/index.html", "x-default": "index.html"}},
                {"file": "index.html"}, {"file": "fr/index.html"}, {"file": "about.html"}]})");
    const ProcessResult run = Sitemap(dir, {"www", "--site", "site.json"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const std::string sitemap = Contents(dir / "www" / "sitemap.xml");
    EXPECT_NE(sitemap.find("<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
                           "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">\n"),
              std::string::npos)
        << sitemap;
    // Four links for three pages, since "en" and "x-default" both name index.html. One string
    // serves for every member because each lists the whole group, itself included.
    const std::string links = "<xhtml:link rel=\"alternate\" hreflang=\"de\" href=\"https://example.com/de/\"/>"
                              "<xhtml:link rel=\"alternate\" hreflang=\"en\" href=\"https://example.com/\"/>"
                              "<xhtml:link rel=\"alternate\" hreflang=\"fr-CA\" href=\"https://example.com/fr/\"/>"
                              "<xhtml:link rel=\"alternate\" hreflang=\"x-default\" href=\"https://example.com/\"/>";
    // The match runs from the indentation to the line's end, so a missing, extra or reordered link
    // fails it.
    for (const char* url : {"https://example.com/", "https://example.com/de/", "https://example.com/fr/"})
        EXPECT_NE(sitemap.find(std::string("  <url><loc>") + url + "</loc>" + links + "</url>\n"), std::string::npos)
            << url << ":\n"
            << sitemap;
    EXPECT_NE(sitemap.find("  <url><loc>https://example.com/about.html</loc></url>\n"), std::string::npos) << sitemap;
    // The path is absolute because this run gets no working directory. With --noout xmllint only
    // parses the file and reports errors; it has to be installed where the test runs.
    const ProcessResult lint = RunProcess({"xmllint", "--noout", (dir / "www" / "sitemap.xml").string()});
    EXPECT_EQ(lint.ExitStatus, 0) << lint.Err;
}

} // namespace
