// A site file's sections and title templates: which keys each page takes,
// from its own, the sections whose glob matches its file, and the defaults;
// and the globs themselves.
#include "compose/sitefile/fileglob.h"
#include "compose/sitefile/sitejson.h"
#include "compose/sitefile/socialkeys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One row of the table below: a glob, a path and the answer expected, so paths that must not match
// are tested as strictly as those that must.
struct GlobCase {
    const char* Glob;
    const char* Path;
    bool Matches;
};

TEST(FileGlob, StarsStayWithinAPartAndTwoStarsCrossFolders)
{
    const GlobCase cases[]{
        {"index.html", "index.html", true},
        {"index.html", "Index.html", false}, // as the file system tells names apart
        {"*.html", "index.html", true},
        {"*.html", "blog/index.html", false},
        {"blog/*", "blog/a.html", true},
        {"blog/*", "blog/2024/a.html", false},
        {"blog/**", "blog/a.html", true},
        {"blog/**", "blog/2024/05/a.html", true},
        {"blog/**", "blog", false}, // everything below the folder, not a file of its name
        {"blog/**", "blogroll.html", false},
        {"**/index.html", "index.html", true},
        {"**/index.html", "a/b/index.html", true},
        {"**/index.html", "a/b/index.htm", false},
        {"docs/**/api/*.html", "docs/api/x.html", true},
        {"docs/**/api/*.html", "docs/v1/v2/api/x.html", true},
        {"docs/**/api/*.html", "docs/v1/apix/x.html", false},
        {"*-draft*.html", "my-draft-2.html", true},
        {"*-draft*.html", "my-final.html", false},
        {"a*b*c", "abc", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"**", "a/b/c.html", true},
    };
    // The glob and path are printed because a failed comparison of two booleans would not tell
    // which row it came from.
    for (const GlobCase& c : cases)
        EXPECT_EQ(GlobMatches(c.Glob, c.Path), c.Matches) << c.Glob << " against " << c.Path;
}

TEST(FileGlob, TakesOnlyRelativeGlobsWithTwoStarsAsAPartOfTheirOwn)
{
    // Checks the form of a glob alone, without a path to match it against.
    for (const char* glob : {"blog/**", "*", "**", "a/*/b", "**/x.html", "a.b"})
        EXPECT_TRUE(IsFileGlob(glob)) << glob;
    // "a**" and "**b/c" are refused because the two stars share a part with other characters,
    // "a/b/" because its last part is empty, and the "." and ".." forms because a glob must be a
    // plain relative path.
    for (const char* glob : {"", "/blog/*", "blog//a", "./a", "a/..", "../a", "a**", "**b/c", "a/b/"})
        EXPECT_FALSE(IsFileGlob(glob)) << glob;
}

// Pastes its arguments into the site's JSON as they are, without quoting or checking, so each must
// be complete JSON by itself: "{}" stands for no defaults and "[]" for no sections or pages.
std::string Site(const std::string& defaults, const std::string& sections, const std::string& pages)
{
    return R"({"defaults": )" + defaults + R"(, "sections": )" + sections + R"(, "pages": )" + pages + "}";
}

// Six pages, whose order the expected rows of the next test follow: a page added, removed or moved
// here needs the same change there. Two of them carry an author of their own, one a name and one
// null, to show both ways a page overrides its sections.
const std::string FivePages = R"([
    {"file": "index.html", "title": "Home"},
    {"file": "blog/index.html", "title": "Blog"},
    {"file": "blog/2024/first.html", "title": "First", "author": "Own"},
    {"file": "docs/guide.html", "title": "Guide"},
    {"file": "docs/api/ref.html", "title": "Reference", "author": null},
    {"file": "docs/api/index.html", "title": "API"}])";

// Each page's own key, over the last section that matches it and gives the
// key, over the defaults; the template of the last section that gives one,
// or of the defaults.
TEST(Sections, GiveTheirKeysToThePagesTheirGlobMatches)
{
    const SitePageList pages =
        ReadSiteFiles(Site(R"({"author": "Site", "titleTemplate": "{title} | Toys"})",
                           R"([{"files": "blog/**", "author": "Blog team", "titleTemplate": "{title} (blog) {title}"},
                 {"files": "**/index.html", "titleTemplate": null},
                 {"files": "docs/**", "author": "Docs team"},
                 {"files": "docs/api/*", "author": "API team", "copyright": "Docs"}])",
                           FivePages));
    struct Expected {
        const char* Title;
        const char* Author; // nullptr: not ticked
        const char* Copyright;
    };
    const std::vector<Expected> expected{
        {"Home", "Site", nullptr},              // the last section to give a template gives none
        {"Blog", "Blog team", nullptr},         // blog/** gives its author; **/index.html no template
        {"First (blog) First", "Own", nullptr}, // its own author over the section's
        {"Guide | Toys", "Docs team", nullptr}, // the defaults' template
        {"Reference | Toys", nullptr, "Docs"},  // null keeps every default out
        {"API", "API team", "Docs"},            // the later of two sections that give a key
    };
    // Has to stop the test on a difference, because the loop uses the index of a page to reach
    // into the expected rows.
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const MetaTagInput& input = pages[index].Input;
        EXPECT_EQ(input.Title, expected[index].Title) << pages[index].Name;
        // The tick and its text are separate fields. The tick is compared for every page, while
        // the text counts just where a tick is expected, so what an unticked field holds is left
        // open.
        EXPECT_EQ(input.AuthorChecked, expected[index].Author != nullptr) << pages[index].Name;
        // Also keeps a null pointer out of the comparison below, where a string would be compared
        // with it as with a C string.
        if (expected[index].Author) {
            EXPECT_EQ(input.Author, expected[index].Author) << pages[index].Name;
        }
        EXPECT_EQ(input.CopyrightChecked, expected[index].Copyright != nullptr) << pages[index].Name;
        if (expected[index].Copyright) {
            EXPECT_EQ(input.Copyright, expected[index].Copyright) << pages[index].Name;
        }
    }
}

// The template is applied to a title, not to its absence: the result must be empty rather than " |
// Toys", so that a page without a title still shows as one.
TEST(Sections, ATemplateLeavesAPageWithoutATitleWithoutOne)
{
    const SitePageList pages =
        ReadSiteFiles(Site(R"({"titleTemplate": "{title} | Toys"})", "[]", R"([{"file": "a.html"}])"));
    EXPECT_EQ(pages.front().Input.Title, "");
}

// Goes through ReadSite(), where pages have a "name" and no file. Sections cannot be used there,
// which leaves the defaults as the place for a template.
TEST(Sections, ATemplateInTheDefaultsServesASiteOfNamesToo)
{
    const SitePageList pages = ReadSite(R"({"defaults": {"titleTemplate": "{title} | Toys"},
                                            "pages": [{"name": "a", "title": "A"}]})");
    EXPECT_EQ(pages.front().Input.Title, "A | Toys");
}

// A site's JSON and the whole message it must be refused with, shared by the tests of refusals
// below.
struct Refused {
    std::string Json;
    std::string Message;
};

// Each site refused by ReadSiteFiles with its message.
void ExpectEachRefused(const std::vector<Refused>& cases)
{
    for (const Refused& c : cases) {
        // The failure line is reached only when nothing was thrown. It records the failure without
        // leaving the loop, so one site wrongly taken does not hide the rest. An exception of
        // another type is not caught here and ends the test as failed.
        try {
            ReadSiteFiles(c.Json);
            ADD_FAILURE() << "taken: " << c.Json;
        } catch (const InputError& error) {
            // Compares the complete text, so a change to the wording of a message has to be made
            // in the tables too. One side is a std::string, which makes this a comparison of
            // characters and not of pointers.
            EXPECT_EQ(error.what(), c.Message) << c.Json;
        }
    }
}

TEST(Sections, AreRefusedWithOneLineSayingWhy)
{
    const std::vector<Refused> cases{
        {Site("{}", R"([{"author": "A"}])", "[]"),
         R"(section 1: no "files": the glob of the pages that the section's keys are for)"},
        {Site("{}", R"([{"files": "*"}, {"files": "../*"}])", "[]"),
         R"(section 2: "files" is not a glob of page files (a relative path, "*" within a part, "**" as a part of its own): "../*")"},
        {Site("{}", R"([{"files": "*", "file": "a.html"}])", "[]"),
         R"(section 1: a section cannot give a page's "file")"},
        {Site("{}", R"([{"files": "*", "baseUrl": "https://e.example/"}])", "[]"),
         R"(section 1: "baseUrl" belongs in the site's "defaults")"},
        {Site("{}", R"([{"files": null}])", "[]"), R"(section 1: the value of "files" is null, not a string)"},
        {Site("{}", R"({"files": "*"})", "[]"), R"(the value of "sections" is an object, not an array)"},
        {Site("{}", R"(["*"])", "[]"), R"(section 1: a section must be a JSON object, not a string)"},
        {Site(R"({"titleTemplate": "Toys"})", "[]", "[]"),
         R"(defaults: "titleTemplate" has no {title} for the page's title: "Toys")"},
        {Site("{}", "[]", R"([{"file": "a.html", "titleTemplate": "{title}"}])"),
         R"(page 1 ("a.html"): "titleTemplate" belongs in the site's "defaults" or a section)"},
        {Site(R"({"manage": ["title", "titles"]})", "[]", "[]"),
         R"(defaults: "manage" names "titles", which is no key of a page)"},
        {Site(R"({"manage": []})", "[]", "[]"),
         R"(defaults: "manage" names no key: leave it out for every kind, or name the keys of the kinds to manage)"},
        {Site(R"({"manage": "title"})", "[]", "[]"),
         R"(defaults: the value of "manage" is a string, not an array of keys)"},
        {Site(R"({"manage": [["title"]]})", "[]", "[]"), R"(defaults: each of "manage" is a key's name, not an array)"},
        {Site("{}", R"([{"files": "*", "manage": ["title"]}])", "[]"),
         R"(section 1: "manage" belongs in the site's "defaults")"},
        {Site(R"({"indexFiles": ["index.htm", "a/index.htm"]})", "[]", "[]"),
         R"(defaults: "indexFiles" names "a/index.htm", which is no plain file name)"},
        {Site(R"({"indexFiles": []})", "[]", "[]"),
         R"(defaults: "indexFiles" names no file: leave it out for index.html alone)"},
        {Site(R"({"indexFiles": "index.htm"})", "[]", "[]"),
         R"(defaults: the value of "indexFiles" is a string, not an array of file names)"},
    };
    ExpectEachRefused(cases);
    // Written out by hand because the helper calls ReadSiteFiles(), and this refusal belongs to
    // ReadSite().
    try {
        ReadSite(R"({"sections": [{"files": "*"}], "pages": [{"name": "a"}]})");
        ADD_FAILURE() << "sections taken in a site of names";
    } catch (const InputError& error) {
        // Both sides are C strings here, so EXPECT_STREQ is needed: EXPECT_EQ would compare the
        // addresses.
        EXPECT_STREQ(error.what(),
                     "\"sections\" choose pages by their \"file\", which only a site for apply and "
                     "check has");
    }
}

// "indexFiles" names the files that stand for their folder in the URLs that
// baseUrl gives; without it, index.html alone does.
TEST(IndexFiles, NameTheFilesWhoseUrlIsTheirFolders)
{
    // A list given in the defaults replaces index.html instead of adding to it. With "index.htm"
    // and "default.html" named, docs/default.html gets the URL of docs/, while docs/index.html
    // keeps its file name in its URL.
    const SitePageList pages = ReadSiteFiles(
        R"({"defaults": {"baseUrl": "https://e.example/", "indexFiles": ["index.htm", "default.html"]},
            "pages": [{"file": "index.htm"}, {"file": "docs/default.html"}, {"file": "docs/index.html"}]})");
    // Ends the test if pages are missing, since the lines below index them directly.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].Social.Url, "https://e.example/");
    EXPECT_EQ(pages[1].Social.Url, "https://e.example/docs/");
    EXPECT_EQ(pages[2].Social.Url, "https://e.example/docs/index.html");
    // The counterpart: with no list given, index.htm is a file like others and stays in the URL.
    EXPECT_EQ(ReadSiteFiles(R"({"defaults": {"baseUrl": "https://e.example/"}, "pages": [{"file": "a/index.htm"}]})")
                  .front()
                  .Social.Url,
              "https://e.example/a/index.htm");
}

// "manage" names the keys whose kinds a site manages; every page has them,
// the last "defaults" counting wholly, null standing for every kind.
TEST(Manage, NamesTheKeysOfTheKindsEveryPageLeavesToTheSite)
{
    // "title" is named twice on purpose: a repeated key is accepted and appears once in the set.
    const SitePageList pages =
        ReadSiteFiles(R"({"defaults": {"manage": ["title", "redirect", "title"]}, "pages": [{"file": "a.html"},
                         {"file": "b.html"}]})");
    ASSERT_EQ(pages.size(), 2u);
    for (const SitePage& page : pages) {
        // The pointer may be null, which has a meaning of its own, so it must be tested before the
        // set is read through it.
        ASSERT_TRUE(page.Managed);
        EXPECT_EQ(*page.Managed, (std::set<std::string>{"redirect", "title"}));
    }
    // Without "manage", every kind, but the pages' own language links
    // where the site names no group of language versions.
    const auto everyKeyButTranslations = [](const SitePage& page) {
        // The pointer is tested first, so a page with a null set gives false instead of a crash.
        // Three keys stand as samples of the full set, and "translations" is the one that must be
        // left out.
        return page.Managed && page.Managed->contains("title") && page.Managed->contains("canonical")
            && page.Managed->contains("redirect") && !page.Managed->contains("translations");
    };
    // The three calls reach the same result by different ways: no defaults at all, a null
    // "manage", and a second "defaults" object that replaces the first wholly, so that its
    // "manage" of the title alone is gone. The page passed in belongs to a temporary list, which
    // lives until the call has returned.
    EXPECT_TRUE(everyKeyButTranslations(ReadSiteFiles(R"({"pages": [{"file": "a.html"}]})").front()));
    EXPECT_TRUE(everyKeyButTranslations(
        ReadSiteFiles(R"({"defaults": {"manage": null}, "pages": [{"file": "a.html"}]})").front()));
    EXPECT_TRUE(everyKeyButTranslations(
        ReadSiteFiles(R"({"defaults": {"manage": ["title"]}, "defaults": {}, "pages": [{"file": "a.html"}]})")
            .front()));
    // One group of versions anywhere changes the result for the site: both pages get the null
    // pointer, which stands for every kind, "translations" included.
    const SitePageList grouped = ReadSiteFiles(
        R"({"defaults": {"baseUrl": "https://e.example/"}, "pages": [{"file": "a.html", "lang": "en",
            "translations": {"de": "b.html"}}, {"file": "b.html"}]})");
    EXPECT_FALSE(grouped[0].Managed);
    EXPECT_FALSE(grouped[1].Managed);
}

} // namespace

namespace {

// "published" and "modified": ISO 8601 calendar dates and date-times, as
// schema.org's Date and DateTime take them (and Google Search Central's
// Article page shows them).
TEST(Dates, AreIsoDatesOrDateTimesOfTheCalendar)
{
    // The date is placed between the quotes of the JSON unescaped, so the samples may not hold a
    // quote or a backslash.
    const auto page = [](const std::string& date) {
        return R"({"pages": [{"file": "a.html", "url": "https://e.example/", "published": ")" + date + R"("}]})";
    };
    // Covers the ends of the form that IsIsoDateOrDateTime() walks. In
    // "2026-03-01T09:30:00.125+01:00" the minutes end at 16, the seconds at 19 and the fraction at
    // 23, which leaves exactly the six characters of the offset. "2000-02-29" passes through the
    // rule of 400 years.
    for (const std::string date :
         {"2026-03-01", "2024-02-29", "2000-02-29", "2026-12-31T23:59", "2026-03-01T09:30:00", "2026-03-01T09:30:00Z",
          "2026-03-01T09:30:00.125+01:00", "2026-03-01T00:00-05:30", "2026-03-01T09:30:59.5Z"}) {
        // A refusal is turned into a failure that names the date, so that the dates after it are
        // still tried.
        try {
            EXPECT_EQ(ReadSiteFiles(page(date)).front().Social.Published, date);
        } catch (const InputError& error) {
            ADD_FAILURE() << date << " refused: " << error.what();
        }
    }
    // Each entry fails at its own step. "2026-03-01T09" has no minute to read,
    // "2026-03-01T09:30+0100" is one character short of an offset with its colon,
    // "2026-03-01T09:30:00." has a point without digits, and the space after the last "Z" makes
    // the rest of the text something other than "Z". "1900-02-29" is the century that is no leap
    // year.
    for (const std::string date : {"",
                                   "2026",
                                   "2026-3-1",
                                   "2026-13-01",
                                   "2026-00-10",
                                   "2026-04-31",
                                   "2026-02-29",
                                   "1900-02-29",
                                   "2026-03-01 09:30",
                                   "2026-03-01T24:00",
                                   "2026-03-01T09:60",
                                   "2026-03-01T09",
                                   "2026-03-01T09:30:61",
                                   "2026-03-01T09:30:00.",
                                   "2026-03-01T09:30+0100",
                                   "2026-03-01T09:30+01",
                                   "2026-03-01Z",
                                   "2026-03-01T09:30:00z",
                                   "March 1, 2026",
                                   "2026-03-01T09:30:00Z "}) {
        try {
            ReadSiteFiles(page(date));
            ADD_FAILURE() << "taken: " << date;
        } catch (const InputError& error) {
            // The message has two sources: ResolveSocialTags() words the refusal and quotes the
            // date, and the reader of the site puts the page's place and file before it.
            EXPECT_EQ(error.what(),
                      "page 1 (\"a.html\"): \"published\" is not an ISO 8601 date or date-time such as "
                      "2026-03-01 or 2026-03-01T09:30:00Z: \""
                          + date + "\"");
        }
    }
}

TEST(JsonLdKey, IsABooleanOfAPageASectionOrTheDefaults)
{
    // No value is converted: the string "false" and the number 0 are refused for "jsonLd", and a
    // boolean is refused for "title" in turn. The last two rows pass the check of types and fail
    // later in ResolveSocialTags(). The relative "logo.png" has no page URL to be resolved
    // against, and "yesterday" does not begin with four digits.
    const std::vector<Refused> cases{
        {R"({"pages": [{"file": "a.html", "jsonLd": "false"}]})",
         R"(page 1 ("a.html"): the value of "jsonLd" is a string, not a boolean)"},
        {R"({"defaults": {"jsonLd": 0}, "pages": []})",
         R"(defaults: the value of "jsonLd" is a number, not a boolean)"},
        {R"({"pages": [{"file": "a.html", "title": true}]})",
         R"(page 1 ("a.html"): the value of "title" is a boolean, not a string)"},
        {R"({"pages": [{"file": "a.html", "url": "https://e.example/", "modified": "yesterday"}]})",
         R"(page 1 ("a.html"): "modified" is not an ISO 8601 date or date-time such as 2026-03-01 or 2026-03-01T09:30:00Z: "yesterday")"},
        {R"({"pages": [{"file": "a.html", "logo": "logo.png"}]})",
         R"(page 1 ("a.html"): "logo" is not an absolute http(s) URL, and the page has no "url" to resolve it against: "logo.png")"},
    };
    ExpectEachRefused(cases);
}

} // namespace

namespace {

// BCP 47 language tags (RFC 5646, section 2.1), as hreflang takes them
// (Google Search Central, "Tell Google about localized versions of your
// page": a language, optionally a script and a region).
TEST(LanguageTags, AreWellFormedBcp47Tags)
{
    // Between them these tags reach each step of IsLanguageTag(). "zh-yue-HK" has an extended
    // language before its region, "es-419" a region of digits, "de-CH-1901" a variant of four
    // characters. In "en-a-bbb-x-a-ccc" the extension "a" takes "bbb" and stops at "x", after
    // which the private use part takes the rest, its own "a" included.
    for (const char* tag : {"en", "de", "pt-BR", "zh-Hant-TW", "es-419", "sr-Latn", "EN-us", "de-CH-1901", "zh-yue-HK",
                            "en-US-x-twain", "x-private", "hy-Latn-IT-arevela", "en-a-bbb-x-a-ccc"})
        EXPECT_TRUE(IsLanguageTag(tag)) << tag;
    // "x", "en-x" and "de-a" end where a further part is required. In "en-Latn-abc" and
    // "en-US-abc" the three letters come too late for an extended language and are no region, so
    // they are left over.
    for (const char* tag : {"", "e", "en_US", "en-", "-en", "en--US", "123", "en-US-", "toolonglanguage",
                            "en-abcdefghi", "x", "en-x", "de-a", "e1", "en US", "en-Latn-abc", "en-US-abc"})
        EXPECT_FALSE(IsLanguageTag(tag)) << tag;
}

// The versions each page of a site has.
std::map<std::string, std::vector<LanguageVersion>> VersionsOf(const std::string& site)
{
    std::map<std::string, std::vector<LanguageVersion>> versions;
    // The assignment makes an entry for every page, even one without versions, so at() finds
    // "other.html" with an empty list instead of throwing.
    for (const SitePage& page : ReadSiteFiles(site))
        versions[page.Name] = page.Social.Versions;
    return versions;
}

// A group named on one page is written on every member, the same: every
// version, itself included, and x-default (Google Search Central: each
// version lists itself and every other; links that are not returned are
// ignored).
TEST(LanguageVersions, AGroupNamedOnOnePageIsEveryMembersWhole)
{
    // Only the first page names the group, and the other members are found through their files. It
    // names itself twice, by its "lang" and again as x-default. The German page gives a locale but
    // no language, which it has to take from the group.
    const std::string site = R"({"defaults": {"baseUrl": "https://example.com/"},
      "pages": [{"file": "index.html", "lang": "en", "locale": "en_US",
                 "translations": {"de": "de/index.html", "pt-BR": "pt/index.html", "x-default": "index.html"}},
                {"file": "de/index.html", "locale": "de_DE"},
                {"file": "pt/index.html"},
                {"file": "other.html", "lang": "fr"}]})";
    // The page that names the group comes first under its own language, and x-default last. The
    // locale belongs to the language's entry: index.html has en_US as "en" but none as x-default,
    // though both have the same URL.
    const std::vector<LanguageVersion> group{{"en", "https://example.com/", "en_US"},
                                             {"de", "https://example.com/de/", "de_DE"},
                                             {"pt-BR", "https://example.com/pt/", std::nullopt},
                                             {"x-default", "https://example.com/", std::nullopt}};
    const auto versions = VersionsOf(site);
    EXPECT_EQ(versions.at("index.html"), group);
    EXPECT_EQ(versions.at("de/index.html"), group);
    EXPECT_EQ(versions.at("pt/index.html"), group);
    // Having a "lang" does not make a group: this page has one, but nothing names it as a
    // translation.
    EXPECT_TRUE(versions.at("other.html").empty());
    // A member without lang takes the group's.
    EXPECT_EQ(ReadSiteFiles(site)[1].Social.Lang, "de");

    // The same group named on two of its pages is one group.
    EXPECT_EQ(VersionsOf(R"({"defaults": {"baseUrl": "https://example.com/"},
      "pages": [{"file": "a.html", "lang": "en", "translations": {"de": "b.html"}},
                {"file": "b.html", "translations": {"en": "a.html", "de": "b.html"}}]})")
                  .at("a.html"),
              (std::vector<LanguageVersion>{{"en", "https://example.com/a.html", std::nullopt},
                                            {"de", "https://example.com/b.html", std::nullopt}}));
}

TEST(LanguageVersions, AreRefusedWithOneLineNamingThePage)
{
    // Takes the page objects with commas between them but without the brackets of the array. The
    // baseUrl gives the pages their URLs, so a row fails for the reason it is about and not for
    // want of a URL.
    const auto site = [](const std::string& pages) {
        return R"({"defaults": {"baseUrl": "https://example.com/"}, "pages": [)" + pages + "]}";
    };
    // Where two pages disagree, the later one is blamed: page 3 is refused for claiming b.html,
    // which page 1 already has. Languages are compared without regard to case, so "EN" collides
    // with the page's own "en". The row with "url": null shows that null keeps out the URL that
    // baseUrl would give, which leaves b.html with nothing to link to. "de_DE" fails as a language
    // tag because of its underscore, although it would do as a locale.
    const std::vector<Refused> cases{
        {site(R"({"file": "a.html", "lang": "en", "translations": {"de": "b.html"}}, {"file": "b.html"},
                 {"file": "c.html", "lang": "fr", "translations": {"de": "b.html"}})"),
         R"(page 3 ("c.html"): "b.html" is in two groups of language versions: these and those of page 1 ("a.html"))"},
        {site(R"({"file": "a.html", "lang": "en", "translations": {"EN": "b.html"}}, {"file": "b.html"})"),
         R"(page 1 ("a.html"): "translations" give the language "EN" twice)"},
        {site(R"({"file": "a.html", "translations": {"en": "a.html", "de": "a.html"}})"),
         R"(page 1 ("a.html"): "translations" give "a.html" two languages)"},
        {site(R"({"file": "a.html", "lang": "en", "translations": {"de": "missing.html"}})"),
         R"(page 1 ("a.html"): "translations" name "missing.html", which is no page of the site file)"},
        {site(R"({"file": "a.html", "lang": "en", "translations": {"de": "b.html"}}, {"file": "b.html", "url": null})"),
         R"(page 1 ("a.html"): "translations" name "b.html", which has no URL)"},
        {site(R"({"file": "a.html", "lang": "en", "translations": {"de_DE": "b.html"}}, {"file": "b.html"})"),
         R"(page 1 ("a.html"): "translations" names the language "de_DE", which is no BCP 47 language tag such as en, de or pt-BR (or x-default))"},
        {site(R"({"file": "a.html", "lang": "en_US"})"),
         R"(page 1 ("a.html"): "lang" is not a BCP 47 language tag such as en, de or pt-BR: "en_US")"},
        {site(R"({"file": "a.html", "translations": {"de": "b.html"}}, {"file": "b.html"})"),
         R"(page 1 ("a.html"): "translations" leave out the page itself, which has no "lang" to stand in them by)"},
        {site(
             R"({"file": "a.html", "lang": "en", "translations": {"de": "b.html"}}, {"file": "b.html", "lang": "fr"})"),
         R"(page 1 ("a.html"): "translations" give "b.html" the language "de", but its "lang" is "fr")"},
        {site(R"({"file": "a.html", "translations": {"de": "b.html", "de": "c.html"}})"),
         R"(page 1 ("a.html"): "translations" gives "de" twice)"},
        {site(R"({"file": "a.html", "translations": ["de", "b.html"]})"),
         R"(page 1 ("a.html"): the value of "translations" is an array, not an object of languages and files)"},
        {site(R"({"file": "a.html", "translations": {"de": null}})"),
         R"(page 1 ("a.html"): each of "translations" is a page's file, not null)"},
        {R"({"defaults": {"translations": {"de": "b.html"}}, "pages": []})",
         R"(defaults: "translations" belongs in a page, which names its group of language versions)"},
    };
    ExpectEachRefused(cases);
}

} // namespace
