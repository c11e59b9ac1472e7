// metatag-compose audit as a user runs it: its exit statuses, its JSON,
// and its report as headless Chromium shows it.
#include "compose/testsupport/headlesschromium.h"
#include "compose/testsupport/workdir.h"
#include "support/childprocess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Site = std::map<std::string, std::string>; // page path: head

void WriteSite(const fs::path& root, const Site& site)
{
    fs::create_directories(root);
    for (const auto& [path, head] : site) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary)
            << "<!DOCTYPE html>\n<html lang=\"en\"><head>\n<meta name=\"viewport\" content=\"width=device-width, "
               "initial-scale=1\">\n"
            << head << "\n</head><body><p>Text</p></body></html>\n";
    }
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

ProcessResult Audit(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), COMPOSE_PROGRAM);
    return RunProcess(arguments);
}

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Where a page's section of the report starts, headed by a link named
// after its path; npos when the report holds none for it.
std::size_t SectionStart(const std::string& report, const std::string& page)
{
    const std::size_t heading = report.find("\">" + page + "</a></h2>");
    return heading == std::string::npos ? heading : report.rfind("<section class=\"page\">", heading);
}

// A page's section of the report (from its start to its end), or "" when
// the report holds none for it.
std::string SectionOf(const std::string& report, const std::string& page)
{
    const std::size_t start = SectionStart(report, page);
    if (start == std::string::npos)
        return {};
    return report.substr(start, report.find("</section>", start) - start);
}

// The data: URL of the picture on a page's card in the report, "" when its
// card has none: the style sheet's picture that the card names.
std::string PictureOf(const std::string& report, const std::string& page)
{
    const std::string section = SectionOf(report, page);
    const std::string picture = "<div class=\"picture ";
    const std::size_t at = section.find(picture);
    if (at == std::string::npos)
        return {};
    const std::size_t name = at + picture.size();
    const std::string rule = "." + section.substr(name, section.find('"', name) - name) + " { background-image: url(\"";
    const std::size_t start = report.find(rule);
    if (start == std::string::npos)
        return {};
    return report.substr(start + rule.size(), report.find('"', start + rule.size()) - start - rule.size());
}

// A head with nothing to find: a title and a description that fit and say
// something, a canonical link to the page, and the Open Graph tags of a card
// (its image on another host).
const std::string Described = "<meta name=\"description\" content=\"Oak tables made to order by hand in our "
                              "Devon workshop.\">";
const std::string Card = "<meta property=\"og:type\" content=\"website\">"
                         "<meta property=\"og:image\" content=\"https://cdn.example.net/table.jpg\">";
const std::string CleanText = "<title>Handmade oak tables</title>" + Described + "<link rel=\"canonical\" href=\"/\">";
const std::string CleanHead = CleanText + Card;
const std::string OpenGraphMissing = "  og-missing            no Open Graph tags: add Open Graph tags (og:title, "
                                     "og:type, og:image, og:url): a shared link shows only what the site it is "
                                     "shared on guesses\n";

TEST(AuditStatus, IsZeroWithoutFindingsAndThreeWithThem)
{
    const fs::path root = FreshWorkDir() / "site";
    WriteSite(root, {{"index.html", CleanHead}});
    const ProcessResult clean = Audit({"audit", root.string()});
    EXPECT_EQ(clean.ExitStatus, 0) << clean.Err;
    EXPECT_EQ(clean.Out, "");
    EXPECT_EQ(clean.Err, "");

    WriteSite(root, {{"about.html", "<title>About our workshop</title>"}});
    const ProcessResult found = Audit({"audit", root.string(), "--fail-on", "notice"});
    EXPECT_EQ(found.ExitStatus, 3) << found.Err;
    EXPECT_EQ(found.Err, "");
    // One line per finding, each naming the page and what to do.
    EXPECT_EQ(found.Out,
              "about.html  description-missing   no description: add a description meta tag\n"
              "about.html  canonical-missing     no canonical link: add a link rel=\"canonical\" with the page's own "
              "address\n"
              "about.html"
                  + OpenGraphMissing);
}

// The findings at or above --fail-on fail the audit and are listed; a line
// counts the others. A missing description is a warning, a missing
// canonical link a notice, a missing title an error.
TEST(AuditStatus, FailsOnTheFindingsAtOrAboveItsSeverity)
{
    const fs::path root = FreshWorkDir() / "site";
    WriteSite(root, {{"about.html", "<title>About our workshop</title>"}});
    const std::string description = "about.html  description-missing   no description: add a description meta tag\n";
    const std::string canonical = "about.html  canonical-missing     no canonical link: add a link rel=\"canonical\" "
                                  "with the page's own address\n"
                                  "about.html"
        + OpenGraphMissing;
    struct Case {
        std::vector<std::string> FailOn;
        int Status;
        std::string Out;
    };
    for (const Case& c : std::vector<Case>{
             {{}, 3, description + "2 findings below warning not shown\n"},
             {{"--fail-on", "warning"}, 3, description + "2 findings below warning not shown\n"},
             {{"--fail-on", "NOTICE"}, 3, description + canonical},
             {{"--fail-on", "error"}, 0, "3 findings below error not shown\n"},
         }) {
        std::vector<std::string> arguments{"audit", root.string()};
        arguments.insert(arguments.end(), c.FailOn.begin(), c.FailOn.end());
        const ProcessResult result = Audit(arguments);
        EXPECT_EQ(result.ExitStatus, c.Status) << result.Err;
        EXPECT_EQ(result.Out, c.Out);
    }
    WriteSite(root,
              {{"untitled.html",
                "<meta name=\"description\" content=\"A page.\"><link rel=\"canonical\" "
                "href=\"untitled.html\">"}});
    EXPECT_EQ(Audit({"audit", root.string(), "--fail-on", "error"}).ExitStatus, 3);
    // The older form fails on every finding, and lists them all.
    const ProcessResult older = Audit({"--audit", root.string()});
    EXPECT_EQ(older.ExitStatus, 3);
    EXPECT_EQ(older.Out.find("not shown"), std::string::npos) << older.Out;
    EXPECT_EQ(Audit({"audit", root.string(), "--fail-on", "serious"}).ExitStatus, 2);
}

TEST(AuditStatus, IsTwoForAPageThatCannotBeReadAndTheOthersAreStillAudited)
{
    const fs::path root = FreshWorkDir() / "site";
    std::string deep;
    for (int level = 0; level < 600; ++level)
        deep += "<div>";
    WriteSite(root,
              {{"about.html", "<title>About us</title><template>" + deep + "</template>"},
               {"index.html", "<title>Home</title>"}});
    const ProcessResult result = Audit({"audit", root.string()});
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_NE(result.Err.find("about.html"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("deep"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Out.find("about.html"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("index.html  description-missing"), std::string::npos) << result.Out;
}

// Whether the table has a line for that page and finding.
bool HasLine(const std::string& table, const std::string& page, const std::string& code)
{
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(page + " ") && line.find(" " + code + " ") != std::string::npos)
            return true;
    return false;
}

// Pages left out by glob are neither read nor counted, duplicates
// included; a glob that leads out of ROOT is a usage error.
TEST(AuditExclude, LeavesOutThePagesItsGlobsMatch)
{
    const fs::path root = FreshWorkDir() / "site";
    WriteSite(root,
              {{"index.html", CleanHead},
               {"404.html", "<title>Not found</title>"},
               {"drafts/a.html", CleanHead},
               {"drafts/2024/b.html", "<meta name=\"description\" content=\"No title yet.\">"}});
    EXPECT_EQ(Audit({"audit", root.string()}).ExitStatus, 3);
    const ProcessResult left = Audit({"audit", root.string(), "--exclude", "404.html", "--exclude", "drafts/**"});
    EXPECT_EQ(left.ExitStatus, 0) << left.Out << left.Err;
    EXPECT_EQ(left.Out, "");
    const ProcessResult one = Audit({"audit", root.string(), "--exclude", "drafts/*", "--fail-on", "notice"});
    EXPECT_EQ(one.ExitStatus, 3);
    EXPECT_TRUE(HasLine(one.Out, "drafts/2024/b.html", "title-missing")) << one.Out;
    EXPECT_TRUE(HasLine(one.Out, "404.html", "description-missing")) << one.Out;
    EXPECT_EQ(one.Out.find("duplicate-title"), std::string::npos) << one.Out; // drafts/a.html left out
    EXPECT_EQ(Audit({"audit", root.string(), "--exclude", "../*.html"}).ExitStatus, 2);
}

// The site file says where the site is served and which files stand for
// their folder: a canonical link to the folder of an index.xhtml names the
// page then, and one to another host does not.
TEST(AuditSite, TakesTheBaseUrlAndIndexFilesFromTheSiteFile)
{
    const fs::path dir = FreshWorkDir();
    const fs::path root = dir / "site";
    const std::string describe = Described + Card;
    WriteSite(root,
              {{"shop/index.xhtml",
                "<title>Handmade oak tables</title>" + describe
                    + "<link rel=\"canonical\" href=\"https://example.com/shop/\">"},
               {"about.html",
                "<title>About our workshop</title>" + describe
                    + "<link rel=\"canonical\" href=\"https://example.org/about.html\">"}});
    const fs::path site = dir / "site.json";
    WriteText(site,
              R"({"defaults": {"baseUrl": "https://example.com/", "indexFiles": ["index.xhtml"]},)"
              R"( "pages": []})");
    const ProcessResult audit = Audit({"audit", root.string(), "--site", site.string(), "--json"});
    EXPECT_EQ(audit.ExitStatus, 3) << audit.Err;
    const nlohmann::json report = nlohmann::json::parse(audit.Out);
    std::map<std::string, std::vector<std::string>> codes;
    for (const nlohmann::json& page : report["pages"])
        for (const nlohmann::json& finding : page["findings"])
            codes[page["path"]].push_back(finding["code"]);
    EXPECT_EQ(codes["shop/index.xhtml"], std::vector<std::string>{}) << audit.Out;
    EXPECT_EQ(codes["about.html"], std::vector<std::string>{"canonical-elsewhere"}) << audit.Out;

    EXPECT_EQ(Audit({"audit", root.string(), "--site", site.string(), "--base-url", "https://example.com/"}).ExitStatus,
              2);
    WriteText(site, R"({"defaults": {"indexFiles": []}, "pages": []})");
    const ProcessResult bad = Audit({"audit", root.string(), "--site", site.string()});
    EXPECT_EQ(bad.ExitStatus, 2);
    EXPECT_NE(bad.Err.find("\"indexFiles\" names no file"), std::string::npos) << bad.Err;
}

// A language version that does not link back is a finding of the page that
// links to it, in the table, the JSON, the report, the status and the
// baseline alike.
TEST(AuditSite, FindsALanguageVersionThatDoesNotLinkBack)
{
    const fs::path dir = FreshWorkDir();
    const fs::path root = dir / "site";
    WriteSite(root,
              {{"index.html",
                CleanText + Card + "<link rel=\"alternate\" hreflang=\"de\" href=\"/de/\">"
                    + "<link rel=\"alternate\" hreflang=\"en\" href=\"/\">"},
               {"de/index.html",
                "<title>Handgemachte Eichentische</title><meta name=\"description\" content=\"Eichentische, in "
                "unserer Werkstatt in Devon von Hand gemacht.\"><link rel=\"canonical\" href=\"/de/\">"
                    + Card + "<link rel=\"alternate\" hreflang=\"de\" href=\"/de/\">"}});
    const std::vector<std::string> audit = {"audit", root.string(), "--base-url", "https://shop.example/"};
    const auto with = [&audit](std::vector<std::string> options) {
        options.insert(options.begin(), audit.begin(), audit.end());
        return Audit(options);
    };

    const ProcessResult table = with({});
    EXPECT_EQ(table.ExitStatus, 3) << table.Err;
    EXPECT_EQ(table.Out,
              "index.html     hreflang-no-return    hreflang \"de\" \"/de/\": that page has no hreflang link back to "
              "this one: link the language version back to this page with an hreflang link: search engines ignore "
              "links not returned\n")
        << table.Out;

    const nlohmann::json json = nlohmann::json::parse(with({"--json"}).Out);
    EXPECT_EQ(json["siteFindings"].size(), 1u) << json.dump();
    EXPECT_EQ(json["siteFindings"][0]["path"], "index.html");
    EXPECT_EQ(json["siteFindings"][0]["severity"], "warning");
    EXPECT_EQ(json["findings"]["hreflang-no-return"], 1);

    const fs::path report = dir / "report.html";
    EXPECT_EQ(with({"--report", report.string()}).ExitStatus, 3);
    EXPECT_NE(SectionOf(Contents(report), "index.html").find("<li class=\"hreflang-no-return\">"), std::string::npos);

    const std::string baseline = (dir / "baseline.json").string();
    EXPECT_EQ(with({"--write-baseline", baseline}).ExitStatus, 3);
    EXPECT_EQ(nlohmann::json::parse(Contents(baseline)),
              nlohmann::json::parse(
                  R"({"findings": [{"page": "index.html", "code": "hreflang-no-return", "value": "/de/"}]})"));
    const ProcessResult accepted = with({"--baseline", baseline});
    EXPECT_EQ(accepted.ExitStatus, 0) << accepted.Out;
    EXPECT_EQ(accepted.Out, "");
    EXPECT_EQ(accepted.Err, "metatag-compose: 0 of the baseline's 1 findings gone\n");
}

// A baseline holds today's findings; an audit against it reports only new
// ones, whatever else changed in the pages, and says how many of its
// findings are gone.
TEST(AuditBaseline, ReportsOnlyWhatIsNewAndCountsWhatIsGone)
{
    const fs::path dir = FreshWorkDir();
    const fs::path root = dir / "site";
    const std::string baseline = (dir / "baseline.json").string();
    WriteSite(root,
              {{"index.html", CleanHead},
               {"about.html", "<title>About our workshop</title>"},
               {"team.html",
                "<title>Handmade oak tables</title><meta name=\"description\" content=\"The people who make our oak "
                "tables by hand in Devon.\"><link rel=\"canonical\" href=\"team.html\">"
                    + Card}});
    const ProcessResult first = Audit({"audit", root.string(), "--write-baseline", baseline});
    EXPECT_EQ(first.ExitStatus, 3) << first.Err;
    const nlohmann::json written = nlohmann::json::parse(std::ifstream(baseline));
    EXPECT_EQ(written, nlohmann::json::parse(R"({"findings": [
        {"page": "about.html", "code": "canonical-missing"},
        {"page": "about.html", "code": "description-missing"},
        {"page": "about.html", "code": "og-missing"},
        {"page": "index.html", "code": "duplicate-title", "value": "Handmade oak tables"},
        {"page": "team.html", "code": "duplicate-title", "value": "Handmade oak tables"}]})"));

    const ProcessResult same = Audit({"audit", root.string(), "--baseline", baseline});
    EXPECT_EQ(same.ExitStatus, 0) << same.Out;
    EXPECT_EQ(same.Out, "");
    EXPECT_EQ(same.Err, "metatag-compose: 0 of the baseline's 5 findings gone\n");

    // The about page got its description and other text; a new page has no
    // title; a third page shares the title: the duplicate is new on it.
    WriteSite(root,
              {{"about.html",
                "<title>About our workshop</title><meta name=\"description\" content=\"Who we are, and how we have "
                "made oak tables since 1981.\"><!-- built 2027-01-02 -->"},
               {"new.html", "<meta name=\"description\" content=\"A new page.\">"},
               {"oak.html",
                "<title>Handmade oak tables</title><meta name=\"description\" content=\"Oak.\">"
                "<link rel=\"canonical\" href=\"oak.html\">"}});
    const ProcessResult next = Audit({"audit", root.string(), "--baseline", baseline, "--fail-on", "notice"});
    EXPECT_EQ(next.ExitStatus, 3);
    EXPECT_TRUE(HasLine(next.Out, "new.html", "title-missing")) << next.Out;
    // The duplicate is told once, whole, under its first page.
    EXPECT_TRUE(HasLine(next.Out, "index.html", "duplicate-title")) << next.Out;
    EXPECT_NE(next.Out.find("\"Handmade oak tables\", also on oak.html"), std::string::npos) << next.Out;
    EXPECT_FALSE(HasLine(next.Out, "oak.html", "duplicate-title")) << next.Out;
    EXPECT_EQ(next.Out.find("about.html"), std::string::npos) << next.Out;
    EXPECT_EQ(next.Err, "metatag-compose: 1 of the baseline's 5 findings gone\n");

    WriteText(dir / "bad.json", R"({"findings": {}})");
    const ProcessResult bad = Audit({"audit", root.string(), "--baseline", (dir / "bad.json").string()});
    EXPECT_EQ(bad.ExitStatus, 2);
    EXPECT_NE(bad.Err.find("is not a baseline"), std::string::npos) << bad.Err;
    EXPECT_EQ(bad.Out, "");
}

// Output that takes nothing: status 2 and one line saying so, whether the
// findings go out as the table or as JSON.
TEST(AuditStatus, IsTwoWhenTheOutputCannotBeWritten)
{
    const fs::path root = FreshWorkDir() / "site";
    WriteSite(root, {{"about.html", "<title>About us</title>"}});
    for (const bool json : {false, true}) {
        std::vector<std::string> arguments{COMPOSE_PROGRAM, "audit", root.string()};
        if (json)
            arguments.push_back("--json");
        ProcessOptions options;
        options.OutputFile = "/dev/full";
        const ProcessResult result = RunProcess(arguments, options);
        EXPECT_EQ(result.ExitStatus, 2) << "--json " << json << ": " << result.Err;
        EXPECT_EQ(result.Err, "metatag-compose: cannot write the audit: No space left on device\n")
            << "--json " << json;
    }
}

struct UsageCase {
    const char* What;
    std::vector<std::string> Arguments;
    const char* Message;
};

TEST(AuditStatus, IsTwoWhenTheAuditCannotBeDone)
{
    const fs::path dir = FreshWorkDir();
    WriteSite(dir / "site", {{"index.html", CleanHead}});
    const std::string root = (dir / "site").string();
    for (const UsageCase& usage : std::vector<UsageCase>{
             {"a missing folder", {"audit", (dir / "none").string()}, "is not a folder"},
             {"a page for a folder", {"audit", root + "/index.html"}, "is not a folder"},
             {"--json alone", {"--json"}, "--json requires --audit"},
             {"a limit of 0", {"audit", root, "--title-px", "0"}, "--title-px"},
             {"a report below a file", {"audit", root, "--report", root + "/index.html/report.html"}, "index.html"},
             {"--audit with --into", {"--audit", root, "--into", root + "/index.html"}, "excludes"},
             {"a base URL without a scheme",
              {"audit", root, "--base-url", "example.com/"},
              "--base-url is not an absolute http(s) URL without query or fragment: \"example.com/\""},
             {"a base URL of FTP", {"audit", root, "--base-url", "ftp://example.com/"}, "--base-url is not"},
         }) {
        const ProcessResult result = Audit(usage.Arguments);
        EXPECT_EQ(result.ExitStatus, 2) << usage.What;
        EXPECT_NE(result.Err.find(usage.Message), std::string::npos) << usage.What << ": " << result.Err;
    }
}

TEST(AuditJson, GivesEachPageItsMeasuresAndTheSitesDuplicates)
{
    const fs::path root = FreshWorkDir() / "site";
    WriteSite(root,
              {{"index.html", CleanHead},
               {"shop/oak.html", "<title>Handmade oak tables</title><link rel=\"canonical\" href=\"oak.html\">"},
               {"shop/pine.html", "<title>" + std::string(40, 'W') + "</title>"}});
    const ProcessResult result = Audit({"audit", root.string(), "--json", "--title-px", "600"});
    ASSERT_EQ(result.ExitStatus, 3) << result.Err;
    const nlohmann::json audit = nlohmann::json::parse(result.Out);
    EXPECT_EQ(audit["limits"]["titlePixels"], 600);
    ASSERT_EQ(audit["pages"].size(), 3u);
    EXPECT_EQ(audit["pages"][0]["path"], "index.html");
    EXPECT_EQ(audit["pages"][0]["findings"], nlohmann::json::array());
    const nlohmann::json& pine = audit["pages"][2];
    EXPECT_EQ(pine["path"], "shop/pine.html");
    EXPECT_EQ(pine["title"]["characters"], 40);
    EXPECT_GT(pine["title"]["pixels"].get<double>(), 600);
    EXPECT_TRUE(pine["title"]["cut"]);
    EXPECT_EQ(pine["description"], nullptr);
    EXPECT_EQ(
        audit["duplicates"],
        nlohmann::json::parse(R"([{"code": "duplicate-title", "severity": "warning", "text": "Handmade oak tables",
                                         "pages": ["index.html", "shop/oak.html"]}])"));
    EXPECT_EQ(audit["findings"], nlohmann::json::parse(R"({"title-cut": 1, "duplicate-title": 2,
        "description-missing": 2, "canonical-missing": 1, "og-missing": 2})"));
}

// A text shared by many pages is one line of the table, naming the first
// five others and how many more; each of its pages counts as a finding.
TEST(AuditStatus, ADuplicateIsOneLineOfTheTable)
{
    const fs::path root = FreshWorkDir() / "site";
    Site site;
    for (int page = 1; page <= 8; ++page) {
        const std::string name = "p" + std::to_string(page) + ".html";
        site[name] =
            "<title>Handmade oak tables</title>" + Described + "<link rel=\"canonical\" href=\"" + name + "\">" + Card;
    }
    WriteSite(root, site);
    const ProcessResult result = Audit({"audit", root.string()});
    EXPECT_EQ(result.ExitStatus, 3) << result.Err;
    EXPECT_EQ(result.Out,
              "p1.html  duplicate-title       \"Handmade oak tables\", also on p2.html, p3.html, p4.html, "
              "p5.html, p6.html and 2 more: give each page a title of its own\n"
              "p1.html  duplicate-description \"Oak tables made to order by hand in our Devon workshop.\", also on "
              "p2.html, p3.html, "
              "p4.html, p5.html, p6.html and 2 more: give each page a description of its own\n");
    const ProcessResult errorsOnly = Audit({"audit", root.string(), "--fail-on", "error"});
    EXPECT_EQ(errorsOnly.Out, "16 findings below error not shown\n");
}

// XHTML pages are audited too// XHTML pages are audited too (the issue's site of 199 XHTML pages gave
// "0 pages").
TEST(AuditJson, AuditsXhtmlPages)
{
    const fs::path root = FreshWorkDir() / "site";
    WriteSite(root, {{"index.html", CleanHead}, {"book/ch1.xhtml", "<title>Chapter one</title>"}});
    const ProcessResult result = Audit({"audit", root.string(), "--json"});
    ASSERT_EQ(result.ExitStatus, 3) << result.Err;
    const nlohmann::json audit = nlohmann::json::parse(result.Out);
    ASSERT_EQ(audit["pages"].size(), 2u) << result.Out;
    EXPECT_EQ(audit["pages"][0]["path"], "book/ch1.xhtml");
    EXPECT_EQ(audit["pages"][0]["title"]["text"], "Chapter one");
}

// The report in a browser: pages with findings first, each result's title
// cut where measured, the clean page only listed, nothing fetched and the
// one script inline.
TEST(AuditReport, ShowsEachPagesResultAndCardInChromium)
{
    const fs::path dir = FreshWorkDir();
    const fs::path root = dir / "site";
    const std::string longTitle = "Handmade oak and walnut dining tables, benches and sideboards made to order";
    // shop/chairs.html has one finding only: its description is also
    // shop/tables.html's.
    WriteSite(root,
              {{"index.html", CleanHead},
               {"shop/chairs.html",
                "<title>Chairs</title><meta name=\"description\" content=\"Solid &lt;wood> "
                "&amp; oil.\"><link rel=\"canonical\" href=\"chairs.html\">"},
               {"shop/tables.html",
                "<title>" + longTitle
                    + "</title><meta name=\"description\" content=\"Solid <wood> & oil.\">"
                      "<meta property=\"og:title\" content=\"Our tables\">"
                      "<meta property=\"og:image\" content=\"/images/table.png\">"}});
    // A 1×1 PNG, embedded as the card's picture.
    fs::create_directories(root / "images");
    std::ofstream(root / "images" / "table.png", std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
                       "c\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae\x42`\x82",
                       67);
    const fs::path report = dir / "report.html";
    const ProcessResult result =
        Audit({"audit", root.string(), "--report", report.string(), "--base-url", "https://shop.example/"});
    ASSERT_EQ(result.ExitStatus, 3) << result.Err;

    const std::string html = Contents(report);
    EXPECT_EQ(html.find("<script src"), std::string::npos);
    EXPECT_EQ(html.find("src=\"http"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);

    const std::string dom = DumpDom(report, dir);
    const std::size_t tables = SectionStart(dom, "shop/tables.html");
    const std::size_t chairs = SectionStart(dom, "shop/chairs.html");
    const std::size_t clean = dom.find("<details class=\"clean\">");
    ASSERT_NE(tables, std::string::npos) << dom;
    ASSERT_NE(chairs, std::string::npos) << dom;
    ASSERT_NE(clean, std::string::npos) << dom;
    EXPECT_LT(tables, chairs) << "the page with more findings comes first";
    EXPECT_LT(chairs, clean) << "a page whose one finding is a duplicate has findings";
    EXPECT_EQ(SectionOf(dom, "index.html"), "") << "a clean page is only listed";
    EXPECT_NE(dom.substr(clean).find("<li><a href=\"https://shop.example/\">index.html</a>"), std::string::npos)
        << dom.substr(clean);
    const std::string tablesSection = SectionOf(dom, "shop/tables.html");
    // The title is cut after a whole word, with "…".
    const std::string titleStart = "<div class=\"result\"><cite>shop.example › shop › tables.html</cite><h3>";
    const std::size_t title = tablesSection.find(titleStart);
    ASSERT_NE(title, std::string::npos) << tablesSection;
    const std::size_t titleEnd = tablesSection.find("</h3>", title);
    const std::string shown = tablesSection.substr(title + titleStart.size(), titleEnd - title - titleStart.size());
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "…");
    EXPECT_EQ(longTitle.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3));
    EXPECT_EQ(longTitle[shown.size() - 3], ' ');
    EXPECT_NE(tablesSection.find("shop.example › shop › tables.html"), std::string::npos);
    EXPECT_NE(tablesSection.find("Solid &lt;wood&gt; &amp; oil."), std::string::npos);
    EXPECT_NE(tablesSection.find("<div class=\"text\"><h3>Our tables</h3>"), std::string::npos);
    EXPECT_EQ(PictureOf(dom, "shop/tables.html").substr(0, 33), "data:image/png;base64,iVBORw0KGgo");
    EXPECT_NE(tablesSection.find("title-cut"), std::string::npos);
    EXPECT_NE(tablesSection.find("canonical-missing"), std::string::npos);
    EXPECT_NE(SectionOf(dom, "shop/chairs.html").find("duplicate-description"), std::string::npos);

    // The card shows the picture, 1.91 times as wide as high as cards are.
    const nlohmann::json picture =
        nlohmann::json::parse(PageAnswer(report,
                                         "(function () { var picture = document.querySelector('.card .picture');"
                                         " var box = picture.getBoundingClientRect();"
                                         " return {image: getComputedStyle(picture).backgroundImage.slice(0, 27),"
                                         " width: box.width, height: box.height}; })()",
                                         1200, 900, dir));
    EXPECT_EQ(picture["image"], "url(\"data:image/png;base64,");
    EXPECT_GT(picture["width"].get<double>(), 100) << picture;
    EXPECT_NEAR(picture["width"].get<double>() / picture["height"].get<double>(), 1.91, 0.02) << picture;

    Screenshot(report, dir / "report.png", 1280, 900, dir);
}

// An image of the site goes into the report in Base64, padded as RFC 4648
// pads it: its test vectors, of each length a group of three bytes leaves.
TEST(AuditReport, EmbedsEachImageInBase64)
{
    const fs::path dir = FreshWorkDir();
    const fs::path root = dir / "site";
    const std::map<std::string, std::string> encodings{{"f", "Zg=="},         {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    Site site;
    fs::create_directories(root / "images");
    for (const auto& [bytes, base64] : encodings) {
        site[bytes + ".html"] = CleanText + "<meta property=\"og:image\" content=\"/images/" + bytes + ".png\">";
        std::ofstream(root / "images" / (bytes + ".png"), std::ios::binary) << bytes;
    }
    WriteSite(root, site);
    const fs::path report = dir / "report.html";
    const ProcessResult result = Audit({"audit", root.string(), "--report", report.string()});
    ASSERT_EQ(result.ExitStatus, 3) << result.Err;

    const std::string html = Contents(report);
    // The Base64 of the image in a page's section of the report.
    const auto embedded = [&html](const std::string& page) -> std::string {
        const std::string data = "data:image/png;base64,";
        const std::string picture = PictureOf(html, page);
        return picture.starts_with(data) ? picture.substr(data.size()) : "no image";
    };
    for (const auto& [bytes, base64] : encodings)
        EXPECT_EQ(embedded(bytes + ".html"), base64) << bytes;
}

// The report's card holds the page's og:image, embedded, when that is a
// file of the site of 4 MiB at most; otherwise its address. The site is
// served at https://example.com/shop/, where browsers resolve each URL
// (RFC 3986) to a file of ROOT or to one elsewhere.
TEST(AuditReport, EmbedsAnImageOfTheSiteAndShowsTheAddressOfAnyOther)
{
    const struct {
        const char* Page;
        const char* Image;
        bool Embedded;
    } cases[] = {
        {"beside.html", "images/card.png", true},
        {"blog/up.html", "../images/card.png", true},
        {"blog/from-the-host.html", "/shop/images/card.png", true},
        {"twice-up.html", "../images/card.png", false}, // https://example.com/images/card.png
        {"host-root.html", "/images/card.png", false},  // the same
        {"elsewhere.html", "https://cdn.example/images/card.png", false},
        {"absolute.html", "https://example.com/shop/images/card.png", true},
        {"absolute-any-case.html", "HTTPS://EXAMPLE.COM/shop/images/card.png?v=2", true},
        {"protocol-relative.html", "//example.com/shop/images/card.png", true},
        {"absolute-out-of-the-site.html", "https://example.com/images/card.png", false},
        {"absolute-other-scheme.html", "http://example.com/shop/images/card.png", false},
        {"four-mebibytes.html", "images/four.png", true},
        {"a-byte-more.html", "images/more.png", false},
    };
    const fs::path dir = FreshWorkDir();
    const fs::path root = dir / "site";
    Site site;
    for (const auto& test : cases)
        site[test.Page] = std::string("<meta property=\"og:image\" content=\"") + test.Image + "\">";
    WriteSite(root, site);
    fs::create_directories(root / "images");
    std::ofstream(root / "images" / "card.png", std::ios::binary) << "\x89PNG\r\n\x1a\n";
    std::ofstream(root / "images" / "four.png", std::ios::binary) << std::string(4 << 20, 'x');
    std::ofstream(root / "images" / "more.png", std::ios::binary) << std::string((4 << 20) + 1, 'x');
    ASSERT_EQ(fs::file_size(root / "images" / "four.png"), 4u << 20);
    ASSERT_EQ(fs::file_size(root / "images" / "more.png"), (4u << 20) + 1);
    const fs::path report = dir / "report.html";
    const ProcessResult result =
        Audit({"audit", root.string(), "--report", report.string(), "--base-url", "https://example.com/shop/"});
    ASSERT_EQ(result.ExitStatus, 3) << result.Err;

    const std::string html = Contents(report);
    for (const auto& test : cases) {
        const std::string section = SectionOf(html, test.Page);
        ASSERT_NE(section, "") << test.Page;
        EXPECT_EQ(PictureOf(html, test.Page).starts_with("data:image/png;base64,"), test.Embedded)
            << test.Page << ": " << test.Image;
        EXPECT_EQ(section.find(std::string("Image ") + test.Image + " (not in the site)") != std::string::npos,
                  !test.Embedded)
            << test.Page << ": " << test.Image;
    }
    // card.png, on the cards of six pages, is in the report once: the
    // Base64 of its eight bytes.
    std::size_t copies = 0;
    for (std::size_t at = html.find("iVBORw0KGgo="); at != std::string::npos; at = html.find("iVBORw0KGgo=", at + 1))
        ++copies;
    EXPECT_EQ(copies, 1u);
}

// A site whose findings are known page by page: two errors (no title);
// four warnings, on three pages (no description, and a title that two
// pages share); one notice (no canonical link); two clean pages.
const Site KnownFindings{
    {"both.html", "<link rel=\"canonical\" href=\"both.html\">" + Card},
    {"no-title.html",
     "<meta name=\"description\" content=\"Oak stools, made to order by hand in our Devon workshop.\">"
     "<link rel=\"canonical\" href=\"no-title.html\">"
         + Card},
    {"no-description.html",
     "<title>Walnut benches</title><link rel=\"canonical\" href=\"no-description.html\">" + Card},
    {"benches.html",
     "<title>Walnut benches</title><meta name=\"description\" content=\"Benches of walnut, made to order by hand "
     "in our Devon workshop.\"><link rel=\"canonical\" href=\"benches.html\">"
         + Card},
    {"no-canonical.html",
     "<title>Oak chairs</title><meta name=\"description\" content=\"Chairs of oak, made to order by hand in our "
     "Devon workshop.\">"
         + Card},
    {"index.html", CleanHead},
    {"contact.html",
     "<title>Contact the workshop</title><meta name=\"description\" content=\"Write to us about a table, a bench "
     "or a chair you would like made.\"><link rel=\"canonical\" href=\"contact.html\">"
         + Card},
};

fs::path ReportOf(const fs::path& dir, const Site& site, std::vector<std::string> options = {},
                  const std::string& rootName = "site")
{
    const fs::path root = dir / rootName;
    WriteSite(root, site);
    const fs::path report = dir / "report.html";
    std::vector<std::string> arguments{"audit", root.string(), "--report", report.string(), "--fail-on", "notice"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProcessResult result = Audit(arguments);
    EXPECT_EQ(result.ExitStatus, 3) << result.Err;
    return report;
}

// The paths of the pages with findings that the report shows (laid out:
// neither hidden nor in a hidden element), in its order.
const std::string ShownPages =
    "Array.from(document.querySelectorAll('section.page'))"
    ".filter(page => page.getClientRects().length > 0).map(page => page.querySelector('h2 a').textContent)";

TEST(AuditReport, CountsEachSeverityAndCodeAndListsThePagesWorstFirst)
{
    const fs::path dir = FreshWorkDir();
    const fs::path report = ReportOf(dir, KnownFindings);
    const nlohmann::json answer = nlohmann::json::parse(PageAnswer(
        report,
        "({severities: Array.from(document.querySelectorAll('.severities li'), item => [item.querySelector('a')"
        " ? item.querySelector('a').getAttribute('href') : '', item.querySelector('.count').textContent,"
        " item.querySelector('.pages').textContent]),"
        " codes: Array.from(document.querySelectorAll('.codes a'), link => [link.getAttribute('href'),"
        " link.querySelector('.count').textContent, link.querySelector('.pages').textContent]),"
        " pages: "
            + ShownPages
            + ","
              " clean: Array.from(document.querySelectorAll('details.clean li'), item => item.textContent),"
              " cleanOpen: document.querySelector('details.clean').open,"
              " cleanSummary: document.querySelector('details.clean summary').textContent,"
              " findings: Array.from(document.querySelector('section.page').querySelectorAll('.findings li'),"
              " finding => finding.textContent + getComputedStyle(finding, '::after').content.slice(1, -1))})",
        1200, 900, dir));
    EXPECT_EQ(answer["severities"], nlohmann::json::parse(R"([["#error", "2", "2 pages"],
        ["#warning", "4", "3 pages"], ["#notice", "1", "1 page"]])"));
    EXPECT_EQ(answer["codes"], nlohmann::json::parse(R"([["#title-missing", "2", "2 pages"],
        ["#duplicate-title", "2", "2 pages"], ["#description-missing", "2", "2 pages"],
        ["#canonical-missing", "1", "1 page"]])"));
    // Errors before warnings before notices; of two pages with the same
    // worst, the one with more findings first.
    EXPECT_EQ(answer["pages"], nlohmann::json::parse(R"(["both.html", "no-title.html", "no-description.html",
        "benches.html", "no-canonical.html"])"));
    EXPECT_EQ(answer["clean"], nlohmann::json::parse(R"(["contact.html", "index.html"])"));
    EXPECT_EQ(answer["cleanOpen"], false);
    EXPECT_EQ(answer["cleanSummary"], "2 pages without findings");
    // Each finding of both.html, worst first, and after it what to do.
    EXPECT_EQ(answer["findings"], nlohmann::json::parse(R"([
        "title-missing no title: add a title element to the page's head",
        "description-missing no description: add a description meta tag"])"));
}

// "report.html#CODE" opens the report showing only the pages with that
// finding, as "#SEVERITY" the pages with one of that severity; the
// summary's links are those addresses.
TEST(AuditReport, OpensFilteredToTheCodeOfItsAddress)
{
    const fs::path dir = FreshWorkDir();
    const fs::path report = ReportOf(dir, KnownFindings);
    const struct {
        const char* Fragment;
        std::vector<std::string> Shown;
        bool CleanShown;
    } cases[] = {
        {"", {"both.html", "no-title.html", "no-description.html", "benches.html", "no-canonical.html"}, true},
        {"title-missing", {"both.html", "no-title.html"}, false},
        {"description-missing", {"both.html", "no-description.html"}, false},
        {"canonical-missing", {"no-canonical.html"}, false},
        {"error", {"both.html", "no-title.html"}, false},
        {"duplicate-title", {"no-description.html", "benches.html"}, false},
        {"warning", {"both.html", "no-description.html", "benches.html"}, false},
        {"notice", {"no-canonical.html"}, false},
        {"no-such-code",
         {"both.html", "no-title.html", "no-description.html", "benches.html", "no-canonical.html"},
         true},
    };
    for (const auto& test : cases) {
        const nlohmann::json answer = nlohmann::json::parse(
            PageAnswer(report,
                       "({shown: " + ShownPages
                           + ", clean: document.querySelector('details.clean').getClientRects().length > 0,"
                             " chosen: document.getElementById('filter-code').value})",
                       1200, 900, dir, test.Fragment));
        EXPECT_EQ(answer["shown"], nlohmann::json(test.Shown)) << test.Fragment;
        EXPECT_EQ(answer["clean"], test.CleanShown) << test.Fragment;
    }
}

// The filter by code and the search by path as a user works them: what
// each shows, and the address that the code chosen gives.
TEST(AuditReport, FiltersByCodeAndSearchesByPath)
{
    const fs::path dir = FreshWorkDir();
    const fs::path report = ReportOf(dir, KnownFindings);
    const std::string steps = R"(
        (function () {
          var code = document.getElementById('filter-code'), search = document.getElementById('filter-path');
          var cleanShown = () => Array.from(document.querySelectorAll('details.clean li'))
            .filter(item => item.getClientRects().length > 0 || !item.hidden && !item.closest('[hidden]'))
            .map(item => item.textContent);
          var steps = {formShown: document.getElementById('filter').getClientRects().length > 0};
          function choose(value) { code.value = value; code.dispatchEvent(new Event('change')); }
          function type(text) { search.value = text; search.dispatchEvent(new Event('input')); }
          choose('description-missing');
          steps.byCode = SHOWN;
          steps.address = location.hash;
          type('NO-');
          steps.byCodeAndPath = SHOWN;
          choose('');
          steps.byPath = SHOWN;
          steps.cleanByPath = cleanShown();
          steps.addressCleared = location.hash;
          type('contact');
          steps.noneWithFindings = SHOWN;
          steps.cleanContact = cleanShown();
          steps.counted = document.getElementById('filter-shown').textContent;
          return steps;
        })())";
    std::string expression = steps;
    for (std::size_t at = expression.find("SHOWN"); at != std::string::npos; at = expression.find("SHOWN", at))
        expression.replace(at, 5, ShownPages);
    const nlohmann::json answer = nlohmann::json::parse(PageAnswer(report, expression, 1200, 900, dir));
    EXPECT_EQ(answer["formShown"], true);
    EXPECT_EQ(answer["byCode"], nlohmann::json::parse(R"(["both.html", "no-description.html"])"));
    EXPECT_EQ(answer["address"], "#description-missing");
    EXPECT_EQ(answer["byCodeAndPath"], nlohmann::json::parse(R"(["no-description.html"])"));
    EXPECT_EQ(answer["byPath"], nlohmann::json::parse(R"(["no-title.html", "no-description.html",
        "no-canonical.html"])"));
    EXPECT_EQ(answer["cleanByPath"], nlohmann::json::array());
    EXPECT_EQ(answer["addressCleared"], "");
    EXPECT_EQ(answer["noneWithFindings"], nlohmann::json::array());
    EXPECT_EQ(answer["cleanContact"], nlohmann::json::parse(R"(["contact.html"])"));
    EXPECT_EQ(answer["counted"], "0 of 5 pages with findings shown");
}

// Without scripts the report reads whole: every page shown, the filter
// (which would do nothing) hidden, and each code's link leading to the
// first page with it.
TEST(AuditReport, ReadsWholeWithoutScripts)
{
    const fs::path dir = FreshWorkDir();
    const std::string html = Contents(ReportOf(dir, KnownFindings));
    EXPECT_NE(html.find("<form id=\"filter\" hidden>"), std::string::npos);
    for (const char* page :
         {"both.html", "no-title.html", "no-description.html", "benches.html", "no-canonical.html"}) {
        const std::string section = SectionOf(html, page);
        ASSERT_NE(section, "") << page;
        EXPECT_EQ(section.substr(0, section.find('>')).find("hidden"), std::string::npos) << page;
    }
    for (const auto& [code, page] :
         std::vector<std::pair<std::string, std::string>>{{"title-missing", "both.html"},
                                                          {"error", "both.html"},
                                                          {"description-missing", "both.html"},
                                                          {"duplicate-title", "no-description.html"},
                                                          {"canonical-missing", "no-canonical.html"},
                                                          {"notice", "no-canonical.html"}}) {
        const std::size_t anchor = html.find("id=\"" + code + "\"");
        ASSERT_NE(anchor, std::string::npos) << code;
        EXPECT_EQ(html.find("id=\"" + code + "\"", anchor + 1), std::string::npos) << code;
        EXPECT_GT(anchor, SectionStart(html, page)) << code;
        EXPECT_LT(anchor, html.find("</section>", SectionStart(html, page))) << code;
    }
}

// Paths, titles, descriptions and ROOT's name (the cards' site without a
// base URL) are outside input: none breaks the report's markup, its style
// sheet or its script, and each reads in it as written.
TEST(AuditReport, ShowsEveryValueAsTextAndFiltersItsPath)
{
    const fs::path dir = FreshWorkDir();
    const std::string path = "a&b \"c\" <d> 'e'.html";
    const std::string title = "</title></script><script>document.title = 'broken'</script>";
    const fs::path report =
        ReportOf(dir,
                 {{path,
                   "<title>&lt;/title>&lt;/script>&lt;script>document.title = 'broken'&lt;/script></title>"
                   "<meta name=\"description\" content=\"&quot;><img src=x onerror=alert(1)>\">"},
                  {"index.html", CleanHead}},
                 {}, "our \"oak\" \\ shop");
    const nlohmann::json answer = nlohmann::json::parse(
        PageAnswer(report,
                   "(function () { var search = document.getElementById('filter-path');"
                   " search.value = '<D> \\'e'; search.dispatchEvent(new Event('input'));"
                   " var section = document.querySelector('section.page');"
                   " return {scripts: document.scripts.length, images: document.images.length, title: document.title,"
                   " heading: section.querySelector('h2 a').textContent,"
                   " shownTitle: section.querySelector('.result h3').textContent,"
                   " description: section.querySelector('.result p').textContent,"
                   " cardSite: getComputedStyle(section.querySelector('.card .text'), '::before').content,"
                   " shown: "
                       + ShownPages + "}; })()",
                   1200, 900, dir));
    EXPECT_EQ(answer["scripts"], 1);
    EXPECT_EQ(answer["images"], 0);
    EXPECT_EQ(answer["title"], "Audit of our \"oak\" \\ shop");
    EXPECT_EQ(answer["cardSite"], "\"our \\\"oak\\\" \\\\ shop\"") << "a CSS string of the text";
    EXPECT_EQ(answer["heading"], path);
    EXPECT_EQ(answer["shownTitle"].get<std::string>().substr(0, 8), title.substr(0, 8));
    EXPECT_EQ(answer["description"], "\"><img src=x onerror=alert(1)>");
    EXPECT_EQ(answer["shown"], nlohmann::json::array({path}));
}

// Each page's heading links to it: its URL under --base-url (a folder's for
// an index file), else its file, relative to the report; the breadcrumb
// starts with the base URL's host and path.
TEST(AuditReport, LinksEachPageAndKeepsTheBasePathInItsBreadcrumb)
{
    const fs::path dir = FreshWorkDir();
    const Site site{{"blog/index.html", "<title>Blog</title>"}, {"blog/a post.html", "<title>A post</title>"}};
    const std::string links = "Array.from(document.querySelectorAll('section.page'), page => ["
                              "page.querySelector('h2 a').textContent, page.querySelector('h2 a').href, "
                              "page.querySelector('.result cite').textContent])";
    const nlohmann::json based = nlohmann::json::parse(
        PageAnswer(ReportOf(dir, site, {"--base-url", "https://example.com/shop"}), links, 1200, 900, dir));
    EXPECT_EQ(based, nlohmann::json::parse(R"([
        ["blog/a post.html", "https://example.com/shop/blog/a%20post.html", "example.com › shop › blog › a post.html"],
        ["blog/index.html", "https://example.com/shop/blog/", "example.com › shop › blog"]])"));

    // The report in a folder beside the site's.
    fs::create_directories(dir / "reports");
    const fs::path root = dir / "site";
    const fs::path report = dir / "reports" / "report.html";
    ASSERT_EQ(Audit({"audit", root.string(), "--report", report.string()}).ExitStatus, 3);
    const std::string siteUrl = "file://" + fs::absolute(root).lexically_normal().string();
    const nlohmann::json local = nlohmann::json::parse(PageAnswer(report, links, 1200, 900, dir));
    EXPECT_EQ(local,
              nlohmann::json({{"blog/a post.html", siteUrl + "/blog/a%20post.html", "site › blog › a post.html"},
                              {"blog/index.html", siteUrl + "/blog/index.html", "site › blog"}}));
}

// A site of very long URLs, titles and descriptions, none with a place to
// break: at 1200 px and on a phone 375 px wide (emulated, its viewport meta
// tag taken as a phone takes it) nothing scrolls sideways nor is zoomed out
// to fit, no text is wider than its box (a page's section would cut it
// off), the findings stay on screen, and on the phone they stand below the
// card.
TEST(AuditReport, ScrollsNoWaySidewaysAt1200AndAt375Pixels)
{
    const fs::path dir = FreshWorkDir();
    const std::string word(150, 'w');
    const std::string folder = "collections-" + std::string(180, 'c');
    Site site;
    for (int page = 1; page <= 3; ++page) {
        const std::string name = folder + "/" + std::string(190, 'p') + std::to_string(page) + ".html";
        site[name] = "<title>" + word + std::to_string(page) + "</title><meta name=\"description\" content=\"" + word
            + word + "\"><meta property=\"og:image\" content=\"https://images.example/" + word + word
            + ".png\"><link rel=\"canonical\" href=\"https://elsewhere.example/" + word + "\">";
    }
    const fs::path report = ReportOf(dir, site, {"--base-url", "https://example.com/" + word});
    const std::string layout =
        "(function () { var findings = document.querySelector('.findings').getBoundingClientRect();"
        " var card = document.querySelector('.card').getBoundingClientRect();"
        " return {width: window.innerWidth, scrollWidth: document.documentElement.scrollWidth,"
        " scale: window.visualViewport.scale, pixelRatio: window.devicePixelRatio,"
        " findingsLeft: findings.left, findingsRight: findings.right, cardRight: card.right,"
        " findingsBelowCard: findings.top >= card.bottom,"
        " clipped: Array.from(document.querySelectorAll('section.page h2, .result h3, .result p, .findings li'),"
        " function (text) { return text.scrollWidth > text.clientWidth; }).filter(Boolean).length}; })()";
    for (const int width : {1200, 375}) {
        const nlohmann::json answer = nlohmann::json::parse(width == 375 ? PhonePageAnswer(report, layout, dir)
                                                                         : PageAnswer(report, layout, width, 900, dir));
        EXPECT_EQ(answer["width"], width);
        EXPECT_EQ(answer["scale"], 1) << answer;
        EXPECT_EQ(answer["pixelRatio"], width == 375 ? 3 : 1) << answer;
        EXPECT_LE(answer["scrollWidth"].get<int>(), width) << answer;
        EXPECT_GE(answer["findingsLeft"].get<double>(), 0) << answer;
        EXPECT_LE(answer["findingsRight"].get<double>(), width) << answer;
        EXPECT_LE(answer["cardRight"].get<double>(), width) << answer;
        EXPECT_EQ(answer["findingsBelowCard"], width == 375) << answer;
        EXPECT_EQ(answer["clipped"], 0) << "texts wider than their box, cut off by the page's section: " << answer;
    }
    Screenshot(report, dir / "report.png", 1200, 900, dir);
}

} // namespace
