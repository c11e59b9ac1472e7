// The structured data through the program as a user runs it: every JSON-LD
// script of the pages put together read by headless Chromium as JSON, a
// page's own JSON-LD kept byte for byte, and a folder's index title that
// changes seen on every page below it. Expected values are the site file's
// own texts and the schema.org types and properties (schema.org/WebPage,
// schema.org/BreadcrumbList, Google Search Central's breadcrumb page).
#include "compose/cli/tests/runcompose.h"
#include "compose/testsupport/headlesschromium.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A page's own JSON-LD, which the program leaves as it is: a Product, its
// name holding a "<" that it writes as the page's author chose.
const std::string ProductScript = "<script type=\"application/ld+json\">\n"
                                  "  {\"@context\": \"https://schema.org\", \"@type\": \"Product\",\n"
                                  "   \"name\": \"Widget \\u003c 2\"}\n"
                                  "</script>";

// A page whose body script reads every JSON-LD script of the head with
// JSON.parse, into the body as URI-encoded JSON: the list of each script's
// class and what it parsed to, or the parse error.
std::string ReadingPage(const std::string& headExtra)
{
    return "<!DOCTYPE html>\n<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>Old</title>\n" + headExtra
        + "</head>\n<body>\n<script>\n"
          "const read = [];\n"
          "for (const script of document.querySelectorAll('script[type=\"application/ld+json\"]')) {\n"
          "  try { read.push([script.className, JSON.parse(script.textContent)]); }\n"
          "  catch (error) { read.push([script.className, 'PARSE ERROR ' + error.message]); }\n"
          "}\n"
          "document.body.textContent = 'READ ' + encodeURIComponent(JSON.stringify(read)) + ' END';\n"
          "</script>\n</body>\n</html>\n";
}

// What the page's script read, as Chromium ran it.
json ReadInChromium(const fs::path& page, const fs::path& workDir)
{
    const std::string dom = DumpDom(page, workDir);
    const std::size_t start = dom.find("READ ");
    const std::size_t end = dom.find(" END", start);
    if (start == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "nothing read in " << dom;
        return json::array();
    }
    return json::parse(PercentDecoded(std::string_view(dom).substr(start + 5, end - start - 5)));
}

json NodeOfType(const json& document, const std::string& type)
{
    for (const json& node : document.at("@graph"))
        if (node.at("@type") == type)
            return node;
    return nullptr;
}

class StructuredProgram : public testing::Test {
protected:
    const fs::path dir = FreshWorkDir();

    ProcessResult Run(const std::vector<std::string>& arguments) const { return RunCompose(dir, arguments); }
};

TEST_F(StructuredProgram, ChromiumParsesEveryScriptWhateverTheTitles)
{
    // Titles that would end the script, break its JSON or end a line of
    // JavaScript, were they written as they are.
    const std::string home = "Tom & Jerry's </script x><script>alert(1)</script> </script/>";
    const std::string docs = "Docs \"quoted\" \\ \u2028line\u2029 <!-- &amp;";
    const std::string page = "caf\u00E9 </SCRIPT> & \u2028 \U0001F600";
    WriteFile(dir / "www" / "index.html", ReadingPage(""));
    WriteFile(dir / "www" / "docs" / "index.html", ReadingPage(""));
    WriteFile(dir / "www" / "docs" / "page.html", ReadingPage("  " + ProductScript + "\n"));
    const json site{{"defaults",
                     {{"baseUrl", "https://example.com/"},
                      {"image", "https://cdn.example/card.png"},
                      {"siteName", page},
                      {"organization", docs}}},
                    {"pages",
                     {{{"file", "index.html"}, {"title", home}},
                      {{"file", "docs/index.html"}, {"title", docs}, {"description", home}},
                      {{"file", "docs/page.html"}, {"title", page}, {"type", "article"}, {"author", home}}}}};
    WriteFile(dir / "site.json", site.dump());
    const ProcessResult put = Run({"apply", "--quiet", "www", "site.json"});
    ASSERT_EQ(put.ExitStatus, 0) << put.Err;

    const json read = ReadInChromium(dir / "www" / "docs" / "page.html", dir);
    ASSERT_EQ(read.size(), 2U) << read.dump();
    // The page's own, and the program's, told by its class.
    const bool ownFirst = read[0][0] == "";
    EXPECT_EQ(read[ownFirst ? 0 : 1],
              (json{"", {{"@context", "https://schema.org"}, {"@type", "Product"}, {"name", "Widget < 2"}}}));
    ASSERT_EQ(read[ownFirst ? 1 : 0][0], "metatag-compose");
    const json& graph = read[ownFirst ? 1 : 0][1];
    ASSERT_TRUE(graph.is_object()) << graph.dump();
    EXPECT_EQ(NodeOfType(graph, "WebSite").at("name"), page);
    EXPECT_EQ(NodeOfType(graph, "Organization").at("name"), docs);
    EXPECT_EQ(NodeOfType(graph, "Article").at("headline"), page);
    EXPECT_EQ(NodeOfType(graph, "Article").at("author"), (json{{"@type", "Person"}, {"name", home}}));
    std::vector<std::string> crumbs;
    const json list = NodeOfType(graph, "BreadcrumbList");
    for (const json& item : list.at("itemListElement"))
        crumbs.push_back(item.at("name"));
    EXPECT_EQ(crumbs, (std::vector<std::string>{home, docs, page}));

    for (const char* file : {"index.html", "docs/index.html"}) {
        const json others = ReadInChromium(dir / "www" / file, dir);
        ASSERT_EQ(others.size(), 1U) << file << others.dump();
        EXPECT_TRUE(others[0][1].is_object()) << file << others.dump();
    }
    EXPECT_EQ(NodeOfType(ReadInChromium(dir / "www" / "docs" / "index.html", dir)[0][1], "WebPage").at("description"),
              home);
}

TEST_F(StructuredProgram, KeepsThePagesOwnJsonLdAndSeesAFoldersTitleOnEveryPageBelow)
{
    const std::string own = "<!DOCTYPE html>\n<html>\n<head>\n  <title>Old</title>\n  " + ProductScript
        + "\n  <script type=\"application/ld+json\" class=\"other\">{\"@type\": \"Event\"}</script>\n"
          "</head>\n<body></body>\n</html>\n";
    for (const char* file : {"index.html", "docs/index.html", "docs/a.html", "docs/deep/b.html", "blog/c.html"})
        WriteFile(dir / "www" / file, own);
    const auto siteWith = [](const std::string& docsTitle, bool jsonLd) {
        return json{
            {"defaults",
             {{"baseUrl", "https://example.com/"}, {"image", "https://cdn.example/card.png"}, {"jsonLd", jsonLd}}},
            {"pages",
             {{{"file", "index.html"}, {"title", "Home"}},
              {{"file", "docs/index.html"}, {"title", docsTitle}},
              {{"file", "docs/a.html"}, {"title", "A"}},
              {{"file", "docs/deep/b.html"}, {"title", "B"}},
              {{"file", "blog/c.html"}, {"title", "C"}}}}}
            .dump();
    };
    WriteFile(dir / "site.json", siteWith("Docs", true));
    ASSERT_EQ(Run({"apply", "--quiet", "www", "site.json"}).ExitStatus, 0);
    for (const char* file : {"index.html", "docs/index.html", "docs/a.html", "docs/deep/b.html", "blog/c.html"}) {
        const std::string written = Contents(dir / "www" / file);
        EXPECT_NE(written.find("  " + ProductScript
                               + "\n  <script type=\"application/ld+json\" class=\"other\">"
                                 "{\"@type\": \"Event\"}</script>\n"),
                  std::string::npos)
            << file << ":\n"
            << written;
        EXPECT_NE(written.find("class=\"metatag-compose\""), std::string::npos) << file;
    }
    const ProcessResult same = Run({"check", "www", "site.json"});
    EXPECT_EQ(same.ExitStatus, 0) << same.Out << same.Err;

    // The folder's index page titled otherwise: its own page and every page
    // below its folder say so in their breadcrumbs; the others do not.
    WriteFile(dir / "site.json", siteWith("Guides", true));
    const ProcessResult drift = Run({"check", "www", "site.json"});
    EXPECT_EQ(drift.ExitStatus, 3) << drift.Err;
    for (const char* file : {"docs/index.html", "docs/a.html", "docs/deep/b.html"})
        EXPECT_NE(drift.Out.find(std::string("+++ b/") + file + "\n"), std::string::npos) << file << drift.Out;
    for (const char* file : {"index.html", "blog/c.html"})
        EXPECT_EQ(drift.Out.find(std::string("+++ b/") + file + "\n"), std::string::npos) << file << drift.Out;

    // Switched off, the program's script goes and the page's own stay.
    WriteFile(dir / "site.json", siteWith("Docs", false));
    ASSERT_EQ(Run({"apply", "--quiet", "www", "site.json"}).ExitStatus, 0);
    const std::string off = Contents(dir / "www" / "docs" / "a.html");
    EXPECT_EQ(off.find("metatag-compose"), std::string::npos) << off;
    EXPECT_NE(off.find("  " + ProductScript + "\n  <script type=\"application/ld+json\" class=\"other\">"),
              std::string::npos)
        << off;
}

TEST_F(StructuredProgram, ABadDateStopsTheRunNamingThePage)
{
    WriteFile(dir / "www" / "a.html", ReadingPage(""));
    WriteFile(dir / "site.json", R"({"defaults": {"baseUrl": "https://example.com/"},
      "pages": [{"file": "a.html", "title": "A", "published": "2026-02-30"}]})");
    const ProcessResult run = Run({"apply", "www", "site.json"});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("page 1 (\"a.html\"): \"published\" is not an ISO 8601 date"), std::string::npos) << run.Err;
    EXPECT_EQ(Contents(dir / "www" / "a.html"), ReadingPage(""));
}

// A group of three languages with x-default, named on one page, written on
// every member: each lists every version, itself included, and x-default,
// with absolute URLs (Google Search Central, "Tell Google about localized
// versions of your page"), and the other versions' locales
// (og:locale:alternate, ogp.me). A feed's alternate link is the page's.
TEST_F(StructuredProgram, WritesAGroupOfLanguagesOnEveryMember)
{
    const std::string feed = "  <link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feed.xml\">\n";
    const auto page = [&](const std::string& extra) {
        return "<!DOCTYPE html>\n<html>\n<head>\n  <title>Old</title>\n" + extra + feed
            + "</head>\n<body></body>\n</html>\n";
    };
    WriteFile(dir / "www" / "index.html", page(""));
    // An old link of the first version's URL but another language is
    // rewritten.
    WriteFile(dir / "www" / "de" / "index.html",
              page("  <link rel=\"alternate\" hreflang=\"fr\" href=\"https://example.com/\">\n"));
    WriteFile(dir / "www" / "pt" / "index.html", page(""));
    WriteFile(dir / "site.json", R"({
      "defaults": {"baseUrl": "https://example.com/", "image": "https://cdn.example/card.png", "jsonLd": false},
      "pages": [{"file": "index.html", "title": "Home", "lang": "en", "locale": "en_US",
                 "translations": {"de": "de/index.html", "pt-BR": "pt/index.html", "x-default": "index.html"}},
                {"file": "de/index.html", "title": "Startseite", "locale": "de_DE"},
                {"file": "pt/index.html", "title": "Inicio", "locale": "pt_BR"}]})");
    const ProcessResult put = Run({"apply", "www", "site.json"});
    ASSERT_EQ(put.ExitStatus, 0) << put.Err;

    // The old link where it stood, rewritten, the others after the
    // canonical link.
    const std::vector<std::string> links{
        "  <link rel=\"alternate\" hreflang=\"en\" href=\"https://example.com/\">\n",
        "  <link rel=\"alternate\" hreflang=\"de\" href=\"https://example.com/de/\">\n",
        "  <link rel=\"alternate\" hreflang=\"pt-BR\" href=\"https://example.com/pt/\">\n",
        "  <link rel=\"alternate\" hreflang=\"x-default\" href=\"https://example.com/\">\n"};
    const struct {
        const char* File;
        const char* Locales; // og:locale and the alternates
    } members[]{
        {"index.html",
         "  <meta property=\"og:locale\" content=\"en_US\">\n"
         "  <meta property=\"og:locale:alternate\" content=\"de_DE\">\n"
         "  <meta property=\"og:locale:alternate\" content=\"pt_BR\">\n"},
        {"de/index.html",
         "  <meta property=\"og:locale\" content=\"de_DE\">\n"
         "  <meta property=\"og:locale:alternate\" content=\"en_US\">\n"
         "  <meta property=\"og:locale:alternate\" content=\"pt_BR\">\n"},
        {"pt/index.html",
         "  <meta property=\"og:locale\" content=\"pt_BR\">\n"
         "  <meta property=\"og:locale:alternate\" content=\"en_US\">\n"
         "  <meta property=\"og:locale:alternate\" content=\"de_DE\">\n"},
    };
    for (const auto& member : members) {
        const std::string written = Contents(dir / "www" / member.File);
        for (const std::string& link : links)
            EXPECT_NE(written.find(link), std::string::npos) << member.File << ", " << link << ":\n" << written;
        std::size_t hreflangs = 0;
        for (std::size_t at = written.find("hreflang="); at != std::string::npos;
             at = written.find("hreflang=", at + 1))
            ++hreflangs;
        EXPECT_EQ(hreflangs, links.size()) << member.File << ":\n" << written;
        EXPECT_NE(written.find(member.Locales), std::string::npos) << member.File << ":\n" << written;
        EXPECT_NE(written.find(feed), std::string::npos) << member.File << ":\n" << written;
        EXPECT_EQ(written.find("hreflang=\"fr\""), std::string::npos) << member.File << ":\n" << written;
    }
    const ProcessResult same = Run({"check", "www", "site.json"});
    EXPECT_EQ(same.ExitStatus, 0) << same.Out << same.Err;
}

// A site file that names no group of language versions leaves a page's own
// language links as they are; once it names one, they are the site file's
// to write, and a page in no group keeps none.
TEST_F(StructuredProgram, LeavesThePagesOwnLanguageLinksUntilTheSiteNamesAGroup)
{
    const std::string own = "  <link rel=\"alternate\" hreflang=\"de\" href=\"https://example.com/de/about.html\">\n"
                            "  <meta property=\"og:locale:alternate\" content=\"de_DE\">\n";
    const std::string about =
        "<!DOCTYPE html>\n<html>\n<head>\n  <title>Old</title>\n" + own + "</head>\n<body></body>\n</html>\n";
    WriteFile(dir / "www" / "about.html", about);
    WriteFile(dir / "www" / "index.html", "<!DOCTYPE html>\n<html>\n<head>\n  <title>Old</title>\n</head>\n</html>\n");
    WriteFile(dir / "www" / "de" / "index.html",
              "<!DOCTYPE html>\n<html>\n<head>\n  <title>Alt</title>\n</head>\n</html>\n");
    const std::string pages = R"({"file": "about.html", "title": "About our workshop"},
                                 {"file": "index.html", "title": "Home"},
                                 {"file": "de/index.html", "title": "Startseite")";
    WriteFile(
        dir / "site.json",
        R"({"defaults": {"baseUrl": "https://example.com/", "image": "https://cdn.example/card.png", "jsonLd": false},
                  "pages": [)"
            + pages + "}]}");
    ASSERT_EQ(Run({"apply", "www", "site.json"}).ExitStatus, 0);
    const std::string kept = Contents(dir / "www" / "about.html");
    EXPECT_NE(kept.find(own), std::string::npos) << kept;
    EXPECT_NE(kept.find("<title>About our workshop</title>"), std::string::npos) << kept;

    WriteFile(
        dir / "site.json",
        R"({"defaults": {"baseUrl": "https://example.com/", "image": "https://cdn.example/card.png", "jsonLd": false},
                  "pages": [)"
            + pages + R"(, "lang": "de", "translations": {"en": "index.html"}}]})");
    const ProcessResult grouped = Run({"apply", "www", "site.json"});
    ASSERT_EQ(grouped.ExitStatus, 0) << grouped.Err;
    const std::string gone = Contents(dir / "www" / "about.html");
    EXPECT_EQ(gone.find("hreflang"), std::string::npos) << gone;
    EXPECT_EQ(gone.find("og:locale:alternate"), std::string::npos) << gone;
    EXPECT_NE(Contents(dir / "www" / "index.html").find("hreflang=\"de\""), std::string::npos);
}

TEST_F(StructuredProgram, ALanguageGivenTwiceStopsTheRunNamingThePage)
{
    WriteFile(dir / "www" / "a.html", ReadingPage(""));
    WriteFile(dir / "www" / "b.html", ReadingPage(""));
    WriteFile(dir / "site.json", R"({"defaults": {"baseUrl": "https://example.com/"},
      "pages": [{"file": "a.html", "title": "A", "lang": "de", "translations": {"de": "b.html"}},
                {"file": "b.html", "title": "B"}]})");
    const ProcessResult run = Run({"apply", "www", "site.json"});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err,
              "metatag-compose: site.json: page 1 (\"a.html\"): \"translations\" give the language \"de\" twice\n");
    EXPECT_EQ(Contents(dir / "www" / "a.html"), ReadingPage(""));
    EXPECT_EQ(Contents(dir / "www" / "b.html"), ReadingPage(""));
}

} // namespace
