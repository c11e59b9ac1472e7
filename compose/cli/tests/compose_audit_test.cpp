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
// cut where measured, nothing fetched and no script.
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

    std::ifstream in(report, std::ios::binary);
    const std::string html{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("src=\"http"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);

    const std::string dom = DumpDom(report, dir);
    const std::size_t tables = dom.find("<div class=\"path\">shop/tables.html</div>");
    const std::size_t index = dom.find("<div class=\"path\">index.html</div>");
    ASSERT_NE(tables, std::string::npos) << dom;
    ASSERT_NE(index, std::string::npos) << dom;
    EXPECT_LT(tables, index) << "the page with findings comes first";
    const std::string tablesSection = dom.substr(tables, dom.find("</section>", tables) - tables);
    // The title is cut after a whole word, with "…".
    const std::size_t title = tablesSection.find("<div class=\"title\">");
    ASSERT_NE(title, std::string::npos);
    const std::size_t titleEnd = tablesSection.find("</div>", title);
    const std::string shown = tablesSection.substr(title + 19, titleEnd - title - 19);
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "…");
    EXPECT_EQ(longTitle.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3));
    EXPECT_EQ(longTitle[shown.size() - 3], ' ');
    EXPECT_NE(tablesSection.find("shop.example › shop › tables.html"), std::string::npos);
    EXPECT_NE(tablesSection.find("Solid &lt;wood&gt; &amp; oil."), std::string::npos);
    EXPECT_NE(tablesSection.find("<div class=\"cardtitle\">Our tables</div>"), std::string::npos);
    EXPECT_NE(tablesSection.find("<img alt=\"\" src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
    EXPECT_NE(tablesSection.find("title-cut"), std::string::npos);
    EXPECT_NE(tablesSection.find("canonical-missing"), std::string::npos);
    EXPECT_NE(dom.substr(index).find("No findings"), std::string::npos);
    const std::size_t chairs = dom.find("<div class=\"path\">shop/chairs.html</div>");
    ASSERT_NE(chairs, std::string::npos);
    EXPECT_LT(chairs, index) << "a page whose one finding is a duplicate has findings";
    EXPECT_NE(dom.substr(chairs, index - chairs).find("duplicate-description"), std::string::npos);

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

    std::ifstream in(report, std::ios::binary);
    const std::string html{std::istreambuf_iterator<char>(in), {}};
    // The Base64 of the image in a page's section of the report.
    const auto embedded = [&html](const std::string& page) -> std::string {
        const std::string data = "<img alt=\"\" src=\"data:image/png;base64,";
        const std::size_t section = html.find("<div class=\"path\">" + page + "</div>");
        const std::size_t image = html.find(data, section);
        if (section == std::string::npos || image == std::string::npos || image > html.find("</section>", section))
            return "no image";
        const std::size_t start = image + data.size();
        return html.substr(start, html.find('"', start) - start);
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

    std::ifstream in(report, std::ios::binary);
    const std::string html{std::istreambuf_iterator<char>(in), {}};
    for (const auto& test : cases) {
        const std::size_t start = html.find(std::string("<div class=\"path\">") + test.Page + "</div>");
        ASSERT_NE(start, std::string::npos) << test.Page;
        const std::string section = html.substr(start, html.find("</section>", start) - start);
        EXPECT_EQ(section.find("<img alt=\"\" src=\"data:image/png;base64,") != std::string::npos, test.Embedded)
            << test.Page << ": " << test.Image;
        EXPECT_EQ(section.find(std::string("Image ") + test.Image + " (not in the site)") != std::string::npos,
                  !test.Embedded)
            << test.Page << ": " << test.Image;
    }
}

} // namespace
