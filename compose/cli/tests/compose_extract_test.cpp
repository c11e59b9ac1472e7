// metatag-compose extract as a user takes up a site with it: the site file
// it writes leaves every page it holds as it is under check and apply, and
// each page it leaves out is named with why.
#include "compose/cli/tests/runcompose.h"
#include "compose/testsupport/foldersnapshot.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Pages as sites have them, each writing its tags its own way: references,
// quoting, case, a social property by its name, a legacy encoding, XHTML,
// both kinds of redirect.
void WriteSite(const fs::path& root)
{
    WriteFile(root / "index.html",
              "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"utf-8\">\n"
              "  <title>Tom &amp; Jerry &quot;Live&quot;</title>\n"
              "  <meta name=\"description\" content=\"Cats &lt;and&gt; mice\">\n"
              "  <link rel=\"canonical\" href=\"https://example.org/docs/\">\n"
              "  <meta property=\"og:title\" content=\"Tom &amp; Jerry &#34;Live&#34;\">\n"
              "  <meta property=\"og:description\" content=\"Cats &lt;and&gt; mice\">\n"
              "  <meta property=\"og:type\" content=\"website\">\n"
              "  <meta property=\"og:url\" content=\"https://example.org/docs/\">\n"
              "  <meta property=\"og:image\" content=\"https://cdn.example.net/card.png\">\n"
              "  <meta property=\"og:site_name\" content=\"Docs\">\n"
              "  <meta name=\"twitter:card\" content=\"summary_large_image\">\n"
              "</head>\n<body><p>Home</p></body>\n</html>\n");
    WriteFile(root / "guide" / "intro.html",
              "<!DOCTYPE html>\n<html>\n<HEAD>\n<META CHARSET=utf-8>\n<TITLE>Intro</TITLE>\n"
              "<meta content='Start here' name=Description>\n"
              "<meta name=\"og:title\" content=\"Getting started\" />\n"
              "<meta content=\"https://example.org/docs/guide/intro.html\" property=\"og:url\">\n"
              "<LINK REL=canonical HREF=\"https://example.org/docs/guide/intro.html\">\n"
              "<meta property=\"og:type\" content=\"article\">\n"
              "<meta property=\"og:image\" content=\"https://cdn.example.net/card.png\">\n"
              "<meta property=\"og:site_name\" content=\"Docs\">\n"
              "<meta name=\"twitter:card\" content=\"summary_large_image\">\n"
              "<link rel=\"stylesheet\" href=\"../s.css\">\n"
              "</HEAD>\n<body><p>Intro</p></body>\n</html>\n");
    // windows-1252, by its old name.
    WriteFile(root / "old.html",
              "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
              "<title>Caf\xE9 menu</title>\n"
              "<meta http-equiv=\"refresh\" content=\"5; URL=index.html\">\n"
              "<meta name=\"keywords\" content=\"caf\xE9, menu\">\n"
              "</head><body>Caf\xE9</body></html>\n");
    WriteFile(root / "book" / "ch1.xhtml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>A &lt; B &amp; C</title>\n"
              "<script language=\"javascript\">\nsetTimeout(\"location.href=('../index.html')\", \"2500\");\n"
              "</script>\n</head><body><p>x</p></body></html>\n");
}

class Extract : public testing::Test {
protected:
    const fs::path dir = FreshWorkDir();
    const fs::path root = dir / "site";
};

// The promise: right after extract, check finds no drift and apply changes
// no byte and no file.
TEST_F(Extract, SiteFileLeavesEveryPageAsItIs)
{
    WriteSite(root);
    const ProcessResult extracted = RunCompose(dir, {"extract", "site"});
    ASSERT_EQ(extracted.ExitStatus, 0) << extracted.Err;
    EXPECT_EQ(extracted.Err, "metatag-compose: 4 pages in the site file, 0 left out\n");
    WriteFile(dir / "site.json", extracted.Out);

    // Values as a browser shows them, the base URL found from the pages'
    // own.
    const nlohmann::json site = nlohmann::json::parse(extracted.Out);
    EXPECT_EQ(site["defaults"]["baseUrl"], "https://example.org/docs/");
    std::map<std::string, nlohmann::json> pages;
    for (const nlohmann::json& page : site["pages"])
        pages[page["file"]] = page;
    ASSERT_EQ(pages.size(), 4u) << extracted.Out;
    EXPECT_EQ(pages["index.html"]["title"], "Tom & Jerry \"Live\"");
    EXPECT_EQ(pages["index.html"]["description"], "Cats <and> mice");
    EXPECT_FALSE(pages["index.html"].contains("url")) << "its URL is its file's below the base";
    EXPECT_FALSE(pages["index.html"].contains("socialTitle")) << "og:title says what the title says";
    EXPECT_EQ(pages["guide/intro.html"]["socialTitle"], "Getting started");
    EXPECT_EQ(pages["guide/intro.html"]["type"], "article");
    EXPECT_EQ(pages["old.html"]["title"], "Caf\xC3\xA9 menu");
    EXPECT_EQ(pages["old.html"]["url"], nullptr) << "a page without og:url gets none from the base";
    EXPECT_EQ(pages["old.html"]["redirect"],
              (nlohmann::json{{"type", "refresh"}, {"url", "index.html"}, {"seconds", "5"}}));
    EXPECT_EQ(pages["book/ch1.xhtml"]["title"], "A < B & C");
    EXPECT_EQ(pages["book/ch1.xhtml"]["redirect"],
              (nlohmann::json{{"type", "javascript"}, {"url", "../index.html"}, {"seconds", "2.5"}}));

    const auto before = Snapshot(root);
    const ProcessResult checked = RunCompose(dir, {"check", "site", "site.json"});
    EXPECT_EQ(checked.ExitStatus, 0) << checked.Err;
    EXPECT_EQ(checked.Out, "");
    EXPECT_EQ(checked.Err, "");
    const ProcessResult applied = RunCompose(dir, {"apply", "site", "site.json"});
    EXPECT_EQ(applied.ExitStatus, 0) << applied.Err;
    EXPECT_EQ(applied.Err, "metatag-compose: 0 pages changed, 4 unchanged\n");
    EXPECT_EQ(Snapshot(root), before);
}

// A take-up: a title edited in the site file is the only line check shows
// and apply writes; the page's other tags keep their own bytes.
TEST_F(Extract, EditedTitleIsAllThatChanges)
{
    WriteSite(root);
    const ProcessResult extracted = RunCompose(dir, {"extract", "site", "-o", "site.json"});
    ASSERT_EQ(extracted.ExitStatus, 0) << extracted.Err;
    EXPECT_EQ(extracted.Out, "");
    nlohmann::ordered_json site = nlohmann::ordered_json::parse(Contents(dir / "site.json"));
    for (auto& page : site["pages"])
        if (page["file"] == "guide/intro.html")
            page["title"] = "Introduction";
    WriteFile(dir / "site.json", site.dump(2));
    const std::string before = Contents(root / "guide" / "intro.html");

    const ProcessResult checked = RunCompose(dir, {"check", "site", "site.json"});
    EXPECT_EQ(checked.ExitStatus, 3) << checked.Err;
    EXPECT_EQ(checked.Out,
              "--- a/guide/intro.html\n+++ b/guide/intro.html\n@@ -2,7 +2,7 @@\n"
              " <html>\n <HEAD>\n <META CHARSET=utf-8>\n-<TITLE>Intro</TITLE>\n+<title>Introduction</title>\n"
              " <meta content='Start here' name=Description>\n"
              " <meta name=\"og:title\" content=\"Getting started\" />\n"
              " <meta content=\"https://example.org/docs/guide/intro.html\" property=\"og:url\">\n");
    ASSERT_EQ(RunCompose(dir, {"apply", "site", "site.json"}).ExitStatus, 0);
    std::string expected = before;
    expected.replace(expected.find("<TITLE>Intro</TITLE>"), 20, "<title>Introduction</title>");
    EXPECT_EQ(Contents(root / "guide" / "intro.html"), expected);
    const ProcessResult again = RunCompose(dir, {"check", "site", "site.json"});
    EXPECT_EQ(again.ExitStatus, 0) << again.Out;
}

// A page the site file cannot hold so that apply leaves it as it is is left
// out, named on a line with why; the others are taken up all the same.
TEST_F(Extract, PagesItCannotHoldAreNamedWithWhy)
{
    WriteSite(root);
    struct LeftOut {
        const char* File;
        std::string Page;
        const char* Why; // a part of the line
    };
    const LeftOut cases[]{
        {"two-titles.html", "<html><head><title>A</title><title>B</title></head></html>\n",
         "two elements of one kind (title)"},
        {"refresh.html", "<html><head><meta http-equiv=\"refresh\" content=\"0;url=index.html\"></head></html>\n",
         "meta refresh is not written \"SECONDS; URL=...\""},
        // apply drops a refresh whose seconds are no number.
        {"soon.html",
         "<html><head><title>Soon</title><meta http-equiv=\"refresh\" content=\"soon; "
         "URL=index.html\"></head></html>\n",
         "apply would write its head otherwise, line 1 \"<html><head><title>Soon</title><meta "
         "http-equiv=\\\"refresh\\\" "
         "content=\\\"soon; URL=…\" would become \"<html><head><title>Soon</title></head></html>\""},
        {"empty.html", "<html><head><title>E</title><meta name=\"description\" content=\"\"></head></html>\n",
         "its description is empty, which the tool writes as no tag at all"},
        {"bare.html", "<html><head><meta charset=\"utf-8\"></head><body>x</body></html>\n",
         "it has none of the tags the tool writes"},
        {"bad-locale.html", "<html><head><meta property=\"og:locale\" content=\"en-US\"></head></html>\n",
         "the site file cannot hold its values"},
        {"utf16.html", std::string("\xFF\xFE<\0h\0", 6), "apply would refuse it: the page is in UTF-16LE"},
        {"not-utf8.html", "<html><head><meta charset=\"utf-8\"><title>Caf\xE9</title></head></html>\n",
         "apply would refuse it: the page is not UTF-8 (byte 45)"},
        {"unclosed.html", "<html><head><title>Open</head><body>x</body></html>\n",
         "apply would refuse it: the <title> in the page's head has no end tag"},
        // apply gives it a head, so it would change.
        {"no-head.html", "<!DOCTYPE html>\n<title>T</title>\n<p>x\n", "it has no <head> start tag"},
        {"guessed.html", "<html><head><title>Caf\xE9</title></head></html>\n",
         "it declares no encoding and has characters outside ASCII"},
    };
    for (const LeftOut& page : cases)
        WriteFile(root / page.File, page.Page);

    const ProcessResult extracted = RunCompose(dir, {"extract", "site"});
    EXPECT_EQ(extracted.ExitStatus, 1) << extracted.Err;
    for (const LeftOut& page : cases) {
        const std::string start = std::string("metatag-compose: left out \"") + page.File + "\": ";
        const std::size_t line = extracted.Err.find(start);
        ASSERT_NE(line, std::string::npos) << page.File << " not named in:\n" << extracted.Err;
        const std::string text = extracted.Err.substr(line, extracted.Err.find('\n', line) - line);
        EXPECT_NE(text.find(page.Why), std::string::npos) << text;
    }
    EXPECT_NE(extracted.Err.find("4 pages in the site file, 11 left out\n"), std::string::npos) << extracted.Err;
    const nlohmann::json site = nlohmann::json::parse(extracted.Out);
    EXPECT_EQ(site["pages"].size(), 4u);

    // The pages it holds are as clean as ever.
    WriteFile(dir / "site.json", extracted.Out);
    const ProcessResult checked = RunCompose(dir, {"check", "--quiet", "site", "site.json"});
    EXPECT_EQ(checked.ExitStatus, 0) << checked.Err;
    EXPECT_EQ(checked.Out, "");
}

// A kind apply writes for every page with a URL, which one such page lacks,
// or a URL the site file cannot hold (a relative canonical link), is left to
// the pages: "manage" names every other key, and each page is taken.
TEST_F(Extract, KindsThatPagesLackAreLeftToThePages)
{
    const std::string complete =
        "<html><head><title>A</title>"
        "<link rel=\"canonical\" href=\"https://example.org/a.html\">"
        "<meta property=\"og:title\" content=\"A\"><meta property=\"og:type\" content=\"website\">"
        "<meta property=\"og:url\" content=\"https://example.org/a.html\">"
        "<meta name=\"twitter:card\" content=\"summary\"></head></html>\n";
    WriteFile(root / "a.html", complete);
    WriteFile(root / "b.html",
              "<html><head><title>B</title><link rel=\"canonical\" href=\"a.html\">"
              "<meta property=\"og:title\" content=\"B\"><meta property=\"og:type\" content=\"website\">"
              "<meta property=\"og:url\" content=\"https://example.org/b.html\"></head></html>\n");
    const ProcessResult extracted = RunCompose(dir, {"extract", "site"});
    ASSERT_EQ(extracted.ExitStatus, 0) << extracted.Err;
    const nlohmann::json site = nlohmann::json::parse(extracted.Out);
    const std::vector<std::string> manage = site["defaults"]["manage"];
    for (const char* left : {"canonical", "twitterCard"})
        EXPECT_EQ(std::count(manage.begin(), manage.end(), left), 0) << left << " in " << extracted.Out;
    for (const char* kept : {"title", "url", "socialTitle", "type", "redirect"})
        EXPECT_EQ(std::count(manage.begin(), manage.end(), kept), 1) << kept << " not in " << extracted.Out;
    WriteFile(dir / "site.json", extracted.Out);
    const auto before = Snapshot(root);
    const ProcessResult checked = RunCompose(dir, {"check", "site", "site.json"});
    EXPECT_EQ(checked.ExitStatus, 0) << checked.Out;
    EXPECT_EQ(checked.Out, "");
    // Done, with the warnings of pages without an image.
    EXPECT_EQ(RunCompose(dir, {"apply", "site", "site.json"}).ExitStatus, 1);
    EXPECT_EQ(Snapshot(root), before);
}

TEST_F(Extract, RefusesWhatItCannotUse)
{
    WriteSite(root);
    const ProcessResult badUrl = RunCompose(dir, {"extract", "site", "--base-url", "ftp://example.org/"});
    EXPECT_EQ(badUrl.ExitStatus, 2);
    EXPECT_NE(badUrl.Err.find("--base-url is not an absolute http(s) URL"), std::string::npos) << badUrl.Err;
    EXPECT_EQ(badUrl.Out, "");
    const ProcessResult missing = RunCompose(dir, {"extract", "nowhere"});
    EXPECT_EQ(missing.ExitStatus, 2);
    EXPECT_EQ(missing.Out, "");
    const ProcessResult noRoot = RunCompose(dir, {"extract"});
    EXPECT_EQ(noRoot.ExitStatus, 2);
}

// With --base-url the pages whose og:url is their file's below it give no
// url; the others keep theirs.
TEST_F(Extract, BaseUrlGivenNamesThePagesBelowIt)
{
    WriteSite(root);
    const ProcessResult extracted = RunCompose(dir, {"extract", "site", "--base-url", "https://example.org/docs"});
    ASSERT_EQ(extracted.ExitStatus, 0) << extracted.Err;
    const nlohmann::json site = nlohmann::json::parse(extracted.Out);
    EXPECT_EQ(site["defaults"]["baseUrl"], "https://example.org/docs");
    for (const nlohmann::json& page : site["pages"]) {
        if (page["file"] == "guide/intro.html") {
            EXPECT_FALSE(page.contains("url")) << page.dump();
        }
    }
    WriteFile(dir / "site.json", extracted.Out);
    const ProcessResult checked = RunCompose(dir, {"check", "site", "site.json"});
    EXPECT_EQ(checked.ExitStatus, 0) << checked.Out << checked.Err;
}

} // namespace

namespace {

// The tool's structured data and language links are not read back into
// keys: a page that has them keeps them as they are under the site file
// extract writes, their keys left unmanaged (so a page without them gets
// none either).
TEST_F(Extract, KeepsThePagesStructuredDataAsItIs)
{
    const std::string skeleton =
        "<!DOCTYPE html>\n<html>\n<head>\n  <title>Old</title>\n</head>\n<body></body>\n</html>\n";
    for (const char* file : {"index.html", "docs/index.html", "docs/a.html"})
        WriteFile(root / file, skeleton);
    WriteFile(dir / "first.json", R"({
      "defaults": {"baseUrl": "https://example.org/", "image": "https://cdn.example/card.png",
                   "organization": "Example", "published": "2026-01-02"},
      "pages": [{"file": "index.html", "title": "Home", "jsonLd": false},
                {"file": "docs/index.html", "title": "Docs", "lang": "en", "locale": "en_GB",
                 "translations": {"de": "docs/a.html", "x-default": "docs/index.html"}},
                {"file": "docs/a.html", "title": "A", "locale": "de_DE"}]})");
    ASSERT_EQ(RunCompose(dir, {"apply", "--quiet", "site", "first.json"}).ExitStatus, 0);
    const std::string withScript = Contents(root / "docs" / "a.html");
    ASSERT_NE(withScript.find("class=\"metatag-compose\""), std::string::npos) << withScript;
    ASSERT_NE(withScript.find("hreflang=\"x-default\""), std::string::npos) << withScript;

    const ProcessResult extracted = RunCompose(dir, {"extract", "site"});
    ASSERT_EQ(extracted.ExitStatus, 0) << extracted.Err;
    WriteFile(dir / "site.json", extracted.Out);
    const nlohmann::json site = nlohmann::json::parse(extracted.Out);
    ASSERT_TRUE(site["defaults"].contains("manage")) << extracted.Out;
    for (const char* key : {"published", "modified", "organization", "logo", "jsonLd", "translations"})
        EXPECT_EQ(std::count(site["defaults"]["manage"].begin(), site["defaults"]["manage"].end(), key), 0)
            << key << " managed: " << extracted.Out;

    const auto before = Snapshot(root);
    const ProcessResult checked = RunCompose(dir, {"check", "site", "site.json"});
    EXPECT_EQ(checked.ExitStatus, 0) << checked.Err;
    EXPECT_EQ(checked.Out, "");
    const ProcessResult applied = RunCompose(dir, {"apply", "site", "site.json"});
    EXPECT_EQ(applied.ExitStatus, 0) << applied.Err;
    EXPECT_EQ(Snapshot(root), before);
    EXPECT_EQ(Contents(root / "docs" / "a.html"), withScript);
}

} // namespace
