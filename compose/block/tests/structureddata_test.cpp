// A page's structured data: the JSON-LD script's graph read back as JSON.
// Expected types and properties follow schema.org (WebSite, Organization,
// WebPage, Article, Person, BreadcrumbList, ListItem) and Google Search
// Central's structured data pages (a breadcrumb's positions from 1, each
// item its page's URL); expected escapes follow ECMA-404 and the HTML
// standard's rules for a script's text.
#include "compose/block/headblock.h"
#include "compose/block/structureddata.h"
#include "compose/sitefile/sitejson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The node of a graph with that @type, or null.
json NodeOfType(const json& document, const std::string& type)
{
    // The lookup uses at, which throws when the document is null or has no @graph, so a test has
    // to rule out a null document before it gets here.
    for (const json& node : document.at("@graph"))
        if (node.at("@type") == type)
            return node;
    // Null stands for a missing node, so a caller can test for absence with is_null; reading a
    // property of it with at would throw and fail the test.
    return nullptr;
}

// The types come in the graph's own order with repeats kept, so comparing them with an expected
// list also checks the order of the nodes and catches one written twice.
std::vector<std::string> TypesOf(const json& document)
{
    std::vector<std::string> types;
    for (const json& node : document.at("@graph"))
        types.push_back(node.at("@type").get<std::string>());
    return types;
}

// The script's JSON in a block, taken out of its element.
json ScriptJson(const std::string& block)
{
    // The opening tag is matched character for character: a change to its attributes or their
    // order makes ScriptJson report that there is no script.
    constexpr std::string_view start = "<script type=\"application/ld+json\" class=\"metatag-compose\">";
    const std::size_t from = block.find(start);
    if (from == std::string::npos)
        return nullptr;
    // The search takes the first end tag after the opening one, as an HTML parser would. A title
    // that put a raw end tag into the JSON would cut the text short there, and json::parse would
    // throw.
    const std::size_t to = block.find("</script>", from);
    return json::parse(block.substr(from + start.size(), to - from - start.size()));
}

// One site and what its first page's graph must hold. Name becomes the end of the test's name, so
// it may hold only letters, digits and underscores and must be unique among the cases.
struct GraphCase {
    const char* Name;
    std::string Site; // a site of files, its first page looked at
    // In graph order, with the page's own node last: the test takes the last type to find the node
    // that Page and Absent are checked against.
    std::vector<std::string> Types;
    // A subset is enough here: a property of the node that is listed neither here nor in Absent
    // goes unchecked.
    json Page;                       // properties the page's node has
    std::vector<std::string> Absent; // properties it has not
};

// A node appears only when the site gives it something to say. The first site names no
// organization, so it has no Organization and no publisher; the last has neither baseUrl nor
// siteName, so it has no WebSite, and its ids are built on the page's own URL. An article carries
// its title as headline, where a WebPage has name.
const GraphCase GraphCases[]{
    {"WebPageOfASite",
     R"({"defaults": {"baseUrl": "https://example.com/", "siteName": "Example"},
         "pages": [{"file": "about.html", "title": "About us", "description": "Who we are",
                    "image": "card.png"}]})",
     {"WebSite", "WebPage"},
     {{"@id", "https://example.com/about.html#webpage"},
      {"url", "https://example.com/about.html"},
      {"name", "About us"},
      {"description", "Who we are"},
      {"image", "https://example.com/card.png"},
      {"isPartOf", {{"@id", "https://example.com/#website"}}}},
     {"headline", "author", "publisher", "breadcrumb", "datePublished"}},
    {"ArticleWithDatesAuthorAndPublisher",
     R"({"defaults": {"baseUrl": "https://example.com/", "organization": "Example Ltd", "logo": "/logo.png"},
         "pages": [{"file": "blog/post.html", "title": "A post", "type": "article", "author": "Ann Lee",
                    "published": "2026-03-01", "modified": "2026-03-02T09:30:00+01:00"}]})",
     {"WebSite", "Organization", "Article"},
     {{"headline", "A post"},
      {"datePublished", "2026-03-01"},
      {"dateModified", "2026-03-02T09:30:00+01:00"},
      {"author", {{"@type", "Person"}, {"name", "Ann Lee"}}},
      {"publisher", {{"@id", "https://example.com/#organization"}}}},
     {"name", "breadcrumb"}},
    {"PageWithAUrlOfItsOwnAndNoSite",
     R"({"pages": [{"file": "a.html", "title": "A", "url": "https://a.example/x", "organization": "Org"}]})",
     {"Organization", "WebPage"},
     {{"@id", "https://a.example/x#webpage"}, {"publisher", {{"@id", "https://a.example/x#organization"}}}},
     {"isPartOf"}},
};

class Graphs : public testing::TestWithParam<GraphCase> {};

TEST_P(Graphs, HoldTheNodesOfThePageLinkedByTheirIds)
{
    const GraphCase& c = GetParam();
    // The page is held by value because the list that front reads from is a temporary, gone at the
    // end of this statement.
    const SitePage page = ReadSiteFiles(c.Site).front();
    const json document = ScriptJson(ComposeBlock(page.Input, page.Social, WindowValues::AsText).Text);
    // This has to stop the test, since the lookups below throw on a null document.
    ASSERT_FALSE(document.is_null());
    EXPECT_EQ(document.at("@context"), "https://schema.org");
    EXPECT_EQ(TypesOf(document), c.Types);
    const json node = NodeOfType(document, c.Types.back());
    // The value lookup falls back to null for a property that is missing, so the failure names the
    // property instead of ending the test with an exception.
    for (const auto& [property, value] : c.Page.items())
        EXPECT_EQ(node.value(property, json()), value) << property;
    for (const std::string& property : c.Absent)
        EXPECT_FALSE(node.contains(property)) << property;
    // Every @id that a node refers to is a node of the graph.
    for (const json& referring : document.at("@graph"))
        for (const auto& [property, value] : referring.items())
            if (value.is_object() && value.size() == 1 && value.contains("@id")) {
                // Only an object whose sole member is @id gets here. An author such as Ann Lee's
                // has both @type and name, so it counts as a node written in place and needs no
                // target.
                bool found = false;
                for (const json& target : document.at("@graph"))
                    found = found || target.at("@id") == value.at("@id");
                EXPECT_TRUE(found) << property << " refers to " << value.dump();
            }
}

INSTANTIATE_TEST_SUITE_P(Sites, Graphs, testing::ValuesIn(GraphCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Whole nodes are compared here, so a property too many fails as well, which the subset check of
// the parameterized cases would let through.
TEST(Graphs, NameTheSiteAndItsPublisher)
{
    // The base URL has a path, so ids and URLs must keep /docs/. The page's own.png takes the
    // place of the default logo and, from guide/index.html, resolves to /docs/guide/own.png.
    const SitePage page = ReadSiteFiles(R"({
      "defaults": {"baseUrl": "https://example.com/docs/", "siteName": "Docs", "organization": "Example Ltd",
                   "logo": "img/logo.png"},
      "pages": [{"file": "guide/index.html", "title": "Guide", "logo": "own.png"}]})")
                              .front();
    const json document = ScriptJson(ComposeBlock(page.Input, page.Social, WindowValues::AsText).Text);
    // The extra parentheses around the expected object keep the commas inside its braces from
    // being read as separators of the macro's arguments.
    EXPECT_EQ(NodeOfType(document, "WebSite"),
              (json{{"@type", "WebSite"},
                    {"@id", "https://example.com/docs/#website"},
                    {"url", "https://example.com/docs/"},
                    {"name", "Docs"},
                    {"publisher", {{"@id", "https://example.com/docs/#organization"}}}}));
    // The page's own logo is relative to the page, as its image is.
    EXPECT_EQ(NodeOfType(document, "Organization"),
              (json{{"@type", "Organization"},
                    {"@id", "https://example.com/docs/#organization"},
                    {"name", "Example Ltd"},
                    {"url", "https://example.com/docs/"},
                    {"logo", "https://example.com/docs/guide/own.png"}}));
}

struct TrailCase {
    const char* Name;
    // Must equal the page's file in TrailSite exactly, or the test fails for want of a page.
    std::string File; // the page looked at, among those of TrailSite
    // Each ListItem's name and item, from position 1; none: no BreadcrumbList.
    std::vector<std::pair<std::string, std::string>> Items;
};

// One site serves each trail case, so a page added here can add a step to other trails. Its gaps
// are deliberate inputs: docs/guide and blog have no index page, docs/api has one without a title,
// and untitled.html has no title itself.
const std::string TrailSite = R"({
  "defaults": {"baseUrl": "https://example.com/", "titleTemplate": "{title} | Ex"},
  "pages": [{"file": "index.html", "title": "Home"},
            {"file": "docs/index.html", "title": "Docs"},
            {"file": "docs/guide/intro.html", "title": "Intro"},
            {"file": "docs/api/index.html"},
            {"file": "docs/api/call.html", "title": "Call"},
            {"file": "blog/post.html", "title": "Post"},
            {"file": "about.html", "title": "About", "url": "https://other.example/about"},
            {"file": "untitled.html"}]})";

// For docs/guide/intro.html, the root's index gives Home, docs gives Docs, guide has no index and
// gives nothing, and the page closes the trail: three steps. For untitled.html only Home is left,
// which is too short for a trail.
const TrailCase TrailCases[]{
    // The folders' index pages by their shown title, the page itself last.
    {"ThroughEachFolderWithAnIndexPage",
     "docs/guide/intro.html",
     {{"Home | Ex", "https://example.com/"},
      {"Docs | Ex", "https://example.com/docs/"},
      {"Intro | Ex", "https://example.com/docs/guide/intro.html"}}},
    // An index page stands for its folder: it is the last step.
    {"AnIndexPageIsItsFoldersStep",
     "docs/index.html",
     {{"Home | Ex", "https://example.com/"}, {"Docs | Ex", "https://example.com/docs/"}}},
    // An index page without a title is no step.
    {"AnUntitledIndexIsLeftOut",
     "docs/api/call.html",
     {{"Home | Ex", "https://example.com/"},
      {"Docs | Ex", "https://example.com/docs/"},
      {"Call | Ex", "https://example.com/docs/api/call.html"}}},
    {"AFolderWithoutAnIndexPageIsLeftOut",
     "blog/post.html",
     {{"Home | Ex", "https://example.com/"}, {"Post | Ex", "https://example.com/blog/post.html"}}},
    // The page's own URL, whatever it is.
    {"APageOfItsOwnUrl",
     "about.html",
     {{"Home | Ex", "https://example.com/"}, {"About | Ex", "https://other.example/about"}}},
    // One step is no trail.
    {"TheHomePageHasNone", "index.html", {}},
    {"AnUntitledPageHasNoneOfOneStep", "untitled.html", {}},
};

class Trails : public testing::TestWithParam<TrailCase> {};

TEST_P(Trails, GoFromTheHomePageThroughTheFoldersToThePage)
{
    const TrailCase& c = GetParam();
    // The whole site is read even though one page is looked at, because the steps of its trail
    // come from the other pages' titles and URLs.
    for (const SitePage& page : ReadSiteFiles(TrailSite)) {
        if (page.Name != c.File)
            continue;
        const json document = ScriptJson(ComposeBlock(page.Input, page.Social, WindowValues::AsText).Text);
        const json list = NodeOfType(document, "BreadcrumbList");
        const json webPage = NodeOfType(document, "WebPage");
        // Without a trail the page's node must not refer to one either, or its breadcrumb would
        // point at an id that the graph lacks.
        if (c.Items.empty()) {
            EXPECT_TRUE(list.is_null()) << list.dump();
            EXPECT_FALSE(webPage.contains("breadcrumb"));
            return;
        }
        ASSERT_FALSE(list.is_null()) << document.dump();
        EXPECT_EQ(list.at("@id"), webPage.at("url").get<std::string>() + "#breadcrumb");
        EXPECT_EQ(webPage.at("breadcrumb"), (json{{"@id", list.at("@id")}}));
        json expected = json::array();
        // Positions count the steps that are kept, not the folders passed: the intro page is at 3
        // although its guide folder was skipped.
        for (std::size_t index = 0; index < c.Items.size(); ++index)
            expected.push_back({{"@type", "ListItem"},
                                {"position", index + 1},
                                {"name", c.Items[index].first},
                                {"item", c.Items[index].second}});
        EXPECT_EQ(list.at("itemListElement"), expected);
        return;
    }
    // Reached only when no page has the case's file name, so a misspelt one fails instead of
    // passing with nothing checked.
    ADD_FAILURE() << "no page " << c.File;
}

INSTANTIATE_TEST_SUITE_P(Pages, Trails, testing::ValuesIn(TrailCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Values that would end the script, open a comment in it or read otherwise
// in a page of another encoding or as XML.
struct EscapeCase {
    const char* Name;
    std::string Title;
};

// Titles are plain text: the &amp; in one of them must come back as those five characters, not
// decoded to a single ampersand.
const EscapeCase EscapeCases[]{
    {"EndTag", "a </script> b"},
    {"EndTagInCapitals", "a </SCRIPT > b"},
    {"CommentOpening", "<!-- <script>"},
    {"QuoteAndBackslash", "say \"hi\" \\ there"},
    {"Ampersand", "Tom &amp; Jerry & co"},
    {"LineAndParagraphSeparators", "one\u2028two\u2029three"},
    {"OutsideAscii", "caf\u00E9 \u20AC \U0001F600"},
    {"ControlCharacters", "tab\tnew\nline"},
};

class Escapes : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, KeepTheValueAndNothingThatEndsTheScript)
{
    MetaTagInput input;
    input.Title = GetParam().Title;
    SocialTags tags;
    tags.Url = "https://example.com/";
    // The graph is first made on its own, so its characters can be checked without the angle
    // brackets of the tags that the block puts around it.
    const std::string graph = JsonLdGraph({input.Title, "", std::nullopt}, tags);
    for (const char c : graph) {
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << graph;
        EXPECT_TRUE(c != '<' && c != '>' && c != '&') << graph;
    }
    // Reading the title back shows that the characters were escaped, not dropped, which the loop
    // above could not tell apart.
    EXPECT_EQ(NodeOfType(json::parse(graph), "WebPage").at("name"), GetParam().Title);
    // The block holds it as the one script it is.
    const std::string block = ComposeBlock(input, tags, WindowValues::AsText).Text;
    EXPECT_EQ(NodeOfType(ScriptJson(block), "WebPage").at("name"), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(Titles, Escapes, testing::ValuesIn(EscapeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(JsonLd, IsWrittenOnlyForAPageWithAUrlUnlessSwitchedOff)
{
    // Gives one flag for each page, in the order the site lists them, telling whether its block
    // holds a JSON-LD script.
    const auto scripts = [](const std::string& site) {
        std::vector<bool> written;
        for (const SitePage& page : ReadSiteFiles(site))
            written.push_back(
                ComposeBlock(page.Input, page.Social, WindowValues::AsText).Text.find("application/ld+json")
                != std::string::npos);
        return written;
    };
    // The closest setting wins: b is switched off by its section, c switches itself on again
    // within that section, and d switches itself off. The null url of e takes away the address it
    // would get from baseUrl, and without one there is no script.
    EXPECT_EQ(scripts(R"({"defaults": {"baseUrl": "https://example.com/"},
                          "sections": [{"files": "off/**", "jsonLd": false}],
                          "pages": [{"file": "a.html", "title": "A"},
                                    {"file": "off/b.html", "title": "B"},
                                    {"file": "off/c.html", "title": "C", "jsonLd": true},
                                    {"file": "d.html", "title": "D", "jsonLd": false},
                                    {"file": "e.html", "title": "E", "url": null}]})"),
              (std::vector<bool>{true, false, true, false, false}));
    // A null is not the same as false: it lifts the default from b, which goes back to having the
    // script, while a keeps the default and has none.
    EXPECT_EQ(scripts(R"({"defaults": {"baseUrl": "https://example.com/", "jsonLd": false},
                          "pages": [{"file": "a.html", "title": "A"},
                                    {"file": "b.html", "title": "B", "jsonLd": null}]})"),
              (std::vector<bool>{false, true}));
}

} // namespace
