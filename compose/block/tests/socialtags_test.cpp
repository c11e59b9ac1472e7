// Site defaults, page URLs and the social tags: read from a site's JSON,
// resolved and composed into the head block. Expected URLs follow how static
// hosts serve files and how browsers resolve links; expected markup follows
// the Open Graph protocol and X's card markup.
#include "compose/block/headblock.h"
#include "compose/html/headmerge.h"
#include "compose/html/tests/headelements.h"
#include "compose/sitefile/sitejson.h"
#include "compose/sitefile/socialkeys.h"
#include "compose/sitefile/weburl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Text = std::optional<std::string>;

// --- URLs -----------------------------------------------------------------

struct FileUrlCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold letters and
    // digits only, as GoogleTest requires.
    const char* Name;
    // The site's address, with or without a slash at its end; both forms must give the same URLs.
    std::string Base;
    // The file's path below the site's folder, in UTF-8 with forward slashes and nothing
    // percent-encoded yet.
    std::string Path;
    std::string Url;
};

// "index.html" is dropped only as the last part of a path, so the folder of that name and
// "myindex.html" stay. Names are taken as raw text: "ü" becomes its two UTF-8 bytes, %C3%BC, and a
// "%" becomes %25 even where it looks like an escape. Characters that a URL path may hold as they
// are must not be encoded.
const FileUrlCase FileUrlCases[]{
    {"TopPage", "https://example.com", "about.html", "https://example.com/about.html"},
    {"BaseWithSlash", "https://example.com/", "about.html", "https://example.com/about.html"},
    {"BelowAFolder", "https://example.com/site", "blog/2024/post.html", "https://example.com/site/blog/2024/post.html"},
    {"RootIndex", "https://example.com/site/", "index.html", "https://example.com/site/"},
    {"NestedIndex", "https://example.com", "docs/guide/index.html", "https://example.com/docs/guide/"},
    {"IndexOnlyAsTheFileName", "https://example.com", "index.html/page.html",
     "https://example.com/index.html/page.html"},
    {"NotQuiteIndex", "https://example.com", "docs/myindex.html", "https://example.com/docs/myindex.html"},
    {"Blanks", "https://example.com", "my docs/a b.html", "https://example.com/my%20docs/a%20b.html"},
    {"NonAscii", "https://example.com", "über/ö.html", "https://example.com/%C3%BCber/%C3%B6.html"},
    {"CharactersWithAMeaningInUrls", "https://example.com", "a?b#c%d.html", "https://example.com/a%3Fb%23c%25d.html"},
    {"CharactersAPathTakes", "https://example.com", "a-b_c~d!$&'()*+,;=:@.html",
     "https://example.com/a-b_c~d!$&'()*+,;=:@.html"},
};

class FileUrls : public testing::TestWithParam<FileUrlCase> {};

// Each row runs as a test of its own, so one wrong URL does not hide the result of another.
TEST_P(FileUrls, AreWhereAStaticHostServesTheFile)
{
    EXPECT_EQ(FileUrl(GetParam().Base, GetParam().Path), GetParam().Url);
}

// The lambda puts the row's Name after the test's, as in
// Paths/FileUrls.AreWhereAStaticHostServesTheFile/TopPage, where GoogleTest would otherwise put an
// index.
INSTANTIATE_TEST_SUITE_P(Paths, FileUrls, testing::ValuesIn(FileUrlCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// How browsers resolve a link on https://a.example/b/c/d.html?q#f.
struct ResolveCase {
    // The link as a page would hold it: relative, absolute or empty.
    std::string Reference;
    std::string Url;
};

// The base has a query and a fragment so that the rows can tell which parts of it a reference
// keeps and which it replaces.
TEST(ResolveUrl, ResolvesReferencesAsBrowsersDo)
{
    const std::string base = "https://a.example/b/c/d.html?q#f";
    // "d.html" is cut before a relative path is added. More ".." than there are folders stop at
    // the root, so four of them from /b/c/ still give /img.png. "?v=2" keeps the path and replaces
    // the query, "#top" keeps the query too, and an empty reference drops just the fragment.
    const ResolveCase cases[]{
        {"img.png", "https://a.example/b/c/img.png"},
        {"./img.png", "https://a.example/b/c/img.png"},
        {"../img.png", "https://a.example/b/img.png"},
        {"../../../../img.png", "https://a.example/img.png"},
        {"x/./y/../img.png?s=1#t", "https://a.example/b/c/x/img.png?s=1#t"},
        {"/img.png", "https://a.example/img.png"},
        {"/a/../img.png", "https://a.example/img.png"},
        {"//cdn.example/img.png", "https://cdn.example/img.png"},
        {"?v=2", "https://a.example/b/c/d.html?v=2"},
        {"#top", "https://a.example/b/c/d.html?q#top"},
        {"", "https://a.example/b/c/d.html?q"},
        {"http://other.example/x.png", "http://other.example/x.png"},
        {"ftp://other.example/x.png", "ftp://other.example/x.png"},
    };
    // The rows share one test, so the reference is printed to tell which of them failed.
    for (const ResolveCase& c : cases)
        EXPECT_EQ(ResolveUrl(base, c.Reference), c.Url) << c.Reference;
    // A base without any path still needs a slash between the host and the file.
    EXPECT_EQ(ResolveUrl("https://a.example", "img.png"), "https://a.example/img.png");
    // The slash at the end makes "dir" a folder, which is kept; without it "dir" would be cut like
    // a file name.
    EXPECT_EQ(ResolveUrl("https://a.example/dir/", "img.png"), "https://a.example/dir/img.png");
}

TEST(IsAbsoluteHttpUrl, TakesHttpAndHttpsWithAHostOnly)
{
    // The scheme counts in any case, and a user, a port and an IPv6 host are taken. So are quotes,
    // angle brackets and letters outside ASCII, which is why a URL that passes here must still be
    // escaped when it is written into an attribute.
    for (const char* url : {"http://example.com", "https://example.com/a?b#c", "HTTPS://Example.com/",
                            "https://user@example.com:8080/", "https://[::1]/", "https://example.com/ö?a=1&b=\"<>\""})
        EXPECT_TRUE(IsAbsoluteHttpUrl(url)) << url;
    for (const char* url :
         {"", "example.com", "/a.html", "a.html", "//example.com/", "ftp://example.com/", "javascript:alert(1)",
          "https:example.com", "https://", "https:///path", "https://:80/", "https://user@/", "https://exa mple.com/",
          "https://example.com/a b", "https://example.com/\t", "https://example.com/\n", "mailto:a@example.com"})
        EXPECT_FALSE(IsAbsoluteHttpUrl(url)) << url;
}

// --- Sites with defaults --------------------------------------------------

// What a page of a site was given, after its defaults.
struct Expected {
    // The page's "name", or its "file" in a site of files.
    std::string Name;
    std::string Title;
    // Compared with the input's AuthorChecked: in these rows it is true just where an author is
    // given, by the page or by the defaults, and a null clears it together with the text.
    bool AuthorTicked;
    std::string Author;
    // Compared with RedirectUrlEnabled. It is false in every row, also in the one whose default
    // redirect the page drops with null.
    bool Redirect;
    // Empty for a page without a URL, which is not the same as a URL of "". The three fields below
    // are read in the same way.
    Text Url;
    Text Canonical;
    Text Image;
    Text Type;
};

struct SiteCase {
    const char* Name;
    bool Files; // a site for --into-dir
    std::string Json;
    // One entry for each page, in the order of the JSON.
    std::vector<Expected> Pages;
};

// A page's own value beats the default, and null removes the default instead of leaving it in
// force. In a page that gives "author" twice the later one counts, so "You" followed by null
// leaves no author and does not bring back "Me". The order of "defaults" and "pages" in the JSON
// makes no difference, so the defaults cannot simply be applied while the pages are being read.
const SiteCase SiteCases[]{
    {"AnArrayAsBefore", false, R"([{"name": "a", "title": "A"}])", {{"a", "A", false, "", false, {}, {}, {}, {}}}},
    {"DefaultsAndOverrides",
     false,
     R"({"defaults": {"title": "Site", "author": "Me", "image": "https://img.example/card.png", "type": "article"},
         "pages": [{"name": "a"},
                   {"name": "b", "title": "B", "author": "You", "image": "https://img.example/b.png"}]})",
     {{"a", "Site", true, "Me", false, {}, {}, "https://img.example/card.png", "article"},
      {"b", "B", true, "You", false, {}, {}, "https://img.example/b.png", "article"}}},
    {"PagesBeforeDefaults",
     false,
     R"({"pages": [{"name": "a"}], "defaults": {"title": "Site"}})",
     {{"a", "Site", false, "", false, {}, {}, {}, {}}}},
    {"NullDropsTheDefault",
     false,
     R"({"defaults": {"title": "Site", "author": "Me", "image": "https://img.example/card.png",
                      "redirect": {"type": "refresh", "url": "https://new.example/"}},
         "pages": [{"name": "a", "author": null, "image": null, "redirect": null, "title": null}]})",
     {{"a", "", false, "", false, {}, {}, {}, {}}}},
    {"NullAfterAValueInTheSamePage",
     false,
     R"({"defaults": {"author": "Me"}, "pages": [{"name": "a", "author": "You", "author": null}]})",
     {{"a", "", false, "", false, {}, {}, {}, {}}}},
    {"BaseUrlWithNestedFoldersAndIndexes",
     true,
     R"({"defaults": {"baseUrl": "https://example.com/site"},
         "pages": [{"file": "index.html"}, {"file": "blog/2024/post.html"}, {"file": "blog/index.html"},
                   {"file": "my docs/über.html"}]})",
     {{"index.html", "", false, "", false, "https://example.com/site/", {}, {}, {}},
      {"blog/2024/post.html", "", false, "", false, "https://example.com/site/blog/2024/post.html", {}, {}, {}},
      {"blog/index.html", "", false, "", false, "https://example.com/site/blog/", {}, {}, {}},
      {"my docs/über.html", "", false, "", false, "https://example.com/site/my%20docs/%C3%BCber.html", {}, {}, {}}}},
    {"APageUrlOverBaseUrlAndNullForNone",
     true,
     R"({"defaults": {"baseUrl": "https://example.com/"},
         "pages": [{"file": "a.html", "url": "https://other.example/a"}, {"file": "b.html", "url": null}]})",
     {{"a.html", "", false, "", false, "https://other.example/a", {}, {}, {}},
      {"b.html", "", false, "", false, {}, {}, {}, {}}}},
    // A default image is the site's: relative, it is below the site's
    // folder; a page's own canonical resolves against the page.
    {"RelativeDefaultImagesResolveAgainstTheSiteAndCanonicalsAgainstEachPage",
     true,
     R"({"defaults": {"baseUrl": "https://example.com/", "image": "img/card.png"},
         "pages": [{"file": "blog/post.html"}, {"file": "blog/deep/post.html", "canonical": "/blog/post.html"},
                   {"file": "top.html", "image": "/img/top.png"}]})",
     {{"blog/post.html",
       "",
       false,
       "",
       false,
       "https://example.com/blog/post.html",
       {},
       "https://example.com/img/card.png",
       {}},
      {"blog/deep/post.html",
       "",
       false,
       "",
       false,
       "https://example.com/blog/deep/post.html",
       "https://example.com/blog/post.html",
       "https://example.com/img/card.png",
       {}},
      {"top.html", "", false, "", false, "https://example.com/top.html", {}, "https://example.com/img/top.png", {}}}},
};

class Sites : public testing::TestWithParam<SiteCase> {};

TEST_P(Sites, GiveEachPageItsKeys)
{
    const SiteCase& c = GetParam();
    // The two readers differ in what identifies a page: ReadSiteFiles takes "file" and can form a
    // URL from it with "baseUrl", ReadSite takes "name".
    const SitePageList pages = c.Files ? ReadSiteFiles(c.Json) : ReadSite(c.Json);
    // An ASSERT, because the loop uses the same index on both lists and would read past the end of
    // the shorter one.
    ASSERT_EQ(pages.size(), c.Pages.size());
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const SitePage& page = pages[index];
        const Expected& expected = c.Pages[index];
        // Adds the page's name to every failure below, as a row can have several pages.
        SCOPED_TRACE(expected.Name);
        EXPECT_EQ(page.Name, expected.Name);
        EXPECT_EQ(page.Input.Title, expected.Title);
        EXPECT_EQ(page.Input.AuthorChecked, expected.AuthorTicked);
        EXPECT_EQ(page.Input.Author, expected.Author);
        EXPECT_EQ(page.Input.RedirectUrlEnabled, expected.Redirect);
        // Two optionals are equal when both are empty or both hold the same text, so a URL that
        // should not be there fails as well as a wrong one.
        EXPECT_EQ(page.Social.Url, expected.Url);
        EXPECT_EQ(page.Social.Canonical, expected.Canonical);
        EXPECT_EQ(page.Social.Image, expected.Image);
        EXPECT_EQ(page.Social.Type, expected.Type);
    }
}

INSTANTIATE_TEST_SUITE_P(Defaults, Sites, testing::ValuesIn(SiteCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A redirect in a page replaces the default's wholly: what it leaves out
// takes the window's value, not the default's.
TEST(SiteDefaults, ARedirectIsTakenOrReplacedWholly)
{
    // The default sets all three parts of a redirect, while page "b" gives just a type, so
    // whatever else it ends up with shows where the missing parts come from.
    const SitePageList pages = ReadSite(
        R"({"defaults": {"redirect": {"type": "refresh", "url": "https://new.example/", "seconds": "5"}},
            "pages": [{"name": "a"}, {"name": "b", "redirect": {"type": "javascript"}}]})");
    // Both pages are indexed below, so the test must stop here if one is missing.
    ASSERT_EQ(pages.size(), 2U);
    EXPECT_TRUE(pages[0].Input.MetaSelected);
    EXPECT_FALSE(pages[0].Input.JavaSelected);
    EXPECT_EQ(pages[0].Input.RedirectUrl, "https://new.example/");
    EXPECT_EQ(pages[0].Input.RedirectSeconds, "5");
    // Both flags are looked at: choosing the script must also leave the refresh of the default
    // unselected, or the page would have two kinds of redirect.
    EXPECT_TRUE(pages[1].Input.JavaSelected);
    EXPECT_FALSE(pages[1].Input.MetaSelected);
    EXPECT_EQ(pages[1].Input.RedirectUrl, "http://");
    EXPECT_EQ(pages[1].Input.RedirectSeconds, "0");
}

// --- Input that cannot be used --------------------------------------------

struct ErrorCase {
    const char* Name;
    // Chooses the reader, as in SiteCase; some keys are wrong in just one of the two, such as
    // "baseUrl" without files.
    bool Files;
    std::string Json;
    // The whole text of the exception, compared character by character, so a change to a message's
    // wording needs its row changed too.
    std::string Message;
};

// Pages are counted from 1 and followed by their name or file, which is left out where the name
// itself is what is wrong. An error in "baseUrl" is reported for the defaults even when there are
// no pages, but a bad "url" among the defaults is reported for the page that takes it. Limits are
// tested just outside: a width of 0 and of 100000 for the range 1 to 99999, and a handle of 16
// letters for at most 15.
const ErrorCase ErrorCases[]{
    {"UrlNotHttp", false, R"([{"name": "a", "url": "ftp://example.com/"}])",
     R"(page 1 ("a"): "url" is not an absolute http(s) URL: "ftp://example.com/")"},
    {"UrlRelative", false, R"([{"name": "a"}, {"name": "b", "url": "/b.html"}])",
     R"(page 2 ("b"): "url" is not an absolute http(s) URL: "/b.html")"},
    {"UrlFromDefaults", false, R"({"defaults": {"url": "example.com"}, "pages": [{"name": "a"}]})",
     R"(page 1 ("a"): "url" is not an absolute http(s) URL: "example.com")"},
    {"ImageRelativeWithoutUrl", false, R"([{"name": "a", "image": "card.png"}])",
     R"(page 1 ("a"): "image" is not an absolute http(s) URL, and the page has no "url" to resolve it against: )"
     R"("card.png")"},
    {"ImageOfAnotherScheme", false, R"([{"name": "a", "url": "https://e.example/", "image": "data:image/png,x"}])",
     R"(page 1 ("a"): "image" is not an absolute http(s) URL: "data:image/png,x")"},
    {"CanonicalWithABlank", false, R"([{"name": "a", "canonical": "https://e.example/a b"}])",
     R"(page 1 ("a"): "canonical" is not an absolute http(s) URL: "https://e.example/a b")"},
    {"BaseUrlNotHttp", true, R"({"defaults": {"baseUrl": "file:///srv/www"}, "pages": []})",
     R"(defaults: "baseUrl" is not an absolute http(s) URL without query or fragment: "file:///srv/www")"},
    {"BaseUrlWithAQuery", true, R"({"defaults": {"baseUrl": "https://e.example/?lang=en"}, "pages": []})",
     R"(defaults: "baseUrl" is not an absolute http(s) URL without query or fragment: "https://e.example/?lang=en")"},
    {"BaseUrlInAPage", true, R"([{"file": "a.html", "baseUrl": "https://e.example/"}])",
     R"(page 1 ("a.html"): "baseUrl" belongs in the site's "defaults")"},
    {"BaseUrlWithoutFiles", false, R"({"defaults": {"baseUrl": "https://e.example/"}, "pages": [{"name": "a"}]})",
     R"(defaults: "baseUrl" gives pages their URLs from their "file", which only a site for --into-dir has)"},
    {"FileInDefaults", true, R"({"defaults": {"file": "a.html"}, "pages": []})",
     R"(defaults: "defaults" cannot give a page's "file")"},
    {"NameInDefaults", false, R"({"defaults": {"name": "a"}, "pages": []})",
     R"(defaults: "defaults" cannot give a page's "name")"},
    {"NullName", false, R"([{"name": null}])", R"(page 1: the value of "name" is null, not a string)"},
    {"NoPages", false, R"({"defaults": {}})", R"(the site has no "pages")"},
    {"UnknownSiteKey", false, R"({"pages": [], "page": []})",
     R"(unknown key "page" in the site: a site is a JSON array of pages, or an object of "defaults", "sections" and "pages")"},
    {"DefaultsNotAnObject", false, R"({"defaults": [], "pages": []})",
     R"(the value of "defaults" is an array, not an object)"},
    {"PagesNotAnArray", false, R"({"pages": {}})", R"(the value of "pages" is an object, not an array)"},
    {"UnknownKeyInDefaults", false, R"({"defaults": {"titel": "x"}, "pages": []})", R"(defaults: unknown key "titel")"},
    {"LocaleWithAHyphen", false, R"([{"name": "a", "locale": "en-US"}])",
     R"(page 1 ("a"): "locale" is not a language_TERRITORY locale such as en_US: "en-US")"},
    {"LocaleInLowercase", false, R"([{"name": "a", "locale": "en_us"}])",
     R"(page 1 ("a"): "locale" is not a language_TERRITORY locale such as en_US: "en_us")"},
    {"LocaleOfAFourLetterLanguage", false, R"([{"name": "a", "locale": "engl_US"}])",
     R"(page 1 ("a"): "locale" is not a language_TERRITORY locale such as en_US: "engl_US")"},
    {"HandleWithoutAt", false, R"([{"name": "a", "twitter": "example"}])",
     R"(page 1 ("a"): "twitter" is not an X handle such as @example ("@" and 1 to 15 letters, digits or "_"): )"
     R"("example")"},
    {"HandleTooLong", false, R"([{"name": "a", "twitter": "@abcdefghijklmnop"}])",
     R"(page 1 ("a"): "twitter" is not an X handle such as @example ("@" and 1 to 15 letters, digits or "_"): )"
     R"("@abcdefghijklmnop")"},
    {"EmptyType", false, R"([{"name": "a", "type": ""}])",
     R"(page 1 ("a"): "type" is empty: an Open Graph type such as "website" or "article")"},
    {"AnotherCard", false, R"([{"name": "a", "twitterCard": "player"}])",
     R"(page 1 ("a"): "twitterCard" is not "summary" or "summary_large_image": "player")"},
    {"AWidthOfZero", false, R"([{"name": "a", "imageWidth": "0"}])",
     R"(page 1 ("a"): "imageWidth" is not a whole number of pixels from 1 to 99999: "0")"},
    {"AHeightWithAUnit", false, R"([{"name": "a", "imageHeight": "630px"}])",
     R"(page 1 ("a"): "imageHeight" is not a whole number of pixels from 1 to 99999: "630px")"},
    {"AWidthTooLarge", false, R"([{"name": "a", "imageWidth": "100000"}])",
     R"(page 1 ("a"): "imageWidth" is not a whole number of pixels from 1 to 99999: "100000")"},
};

class SiteErrors : public testing::TestWithParam<ErrorCase> {};

// Reads JSON that must be refused and compares the message, which has to lead the site's author to
// the page and key at fault.
TEST_P(SiteErrors, NameThePageAndTheKey)
{
    const ErrorCase& c = GetParam();
    // Written out instead of EXPECT_THROW, which would check the type of the exception but not its
    // text.
    try {
        // The pages are thrown away; the call is made for its exception alone.
        c.Files ? ReadSiteFiles(c.Json) : ReadSite(c.Json);
        // Reached just when the JSON was accepted, which is a failure of the test. An exception of
        // another type is not caught below and fails the test as well.
        FAIL() << "read";
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()), c.Message);
    }
}

INSTANTIATE_TEST_SUITE_P(Input, SiteErrors, testing::ValuesIn(ErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A language of two letters or of three (ISO 639-1, or 639-2 for those it
// lacks, as Filipino), and a territory of two (ISO 3166-1).
TEST(SocialKeys, TakeALocaleOfATwoOrThreeLetterLanguage)
{
    // "fil" and "ast" are the three-letter languages; the table of errors above has the
    // four-letter one that must be refused.
    for (const char* locale : {"en_US", "fil_PH", "ast_ES"}) {
        // Nothing but the locale is set, so the check of it cannot depend on a URL or any other
        // key.
        SocialTags tags;
        tags.Locale = locale;
        EXPECT_NO_THROW(ResolveSocialTags(tags)) << locale;
        // The function works on the tags it is given, so this makes sure that a valid locale comes
        // out unchanged.
        EXPECT_EQ(tags.Locale, locale);
    }
}

TEST(OnePage, TakesTheNewKeysButNoSiteKeys)
{
    // The URL ends in a slash, so "i.png" resolves to a file inside /a/. The null for "canonical"
    // has no default to remove here and must simply count as not given.
    const SitePage page = ReadPage(R"({"title": "T", "url": "https://e.example/a/", "image": "i.png",
        "imageAlt": "A", "type": "article", "siteName": "S", "locale": "fr_FR", "twitter": "@e_x", "canonical": null})");
    EXPECT_EQ(page.Social.Url, "https://e.example/a/");
    EXPECT_EQ(page.Social.Image, "https://e.example/a/i.png");
    EXPECT_EQ(page.Social.ImageAlt, "A");
    EXPECT_EQ(page.Social.Type, "article");
    EXPECT_EQ(page.Social.SiteName, "S");
    EXPECT_EQ(page.Social.Locale, "fr_FR");
    EXPECT_EQ(page.Social.Twitter, "@e_x");
    EXPECT_EQ(page.Social.Canonical, std::nullopt);
    // "baseUrl" and "defaults" mean something for a whole site only, so a single page with either
    // is refused and not read with the key ignored.
    EXPECT_THROW(ReadPage(R"({"baseUrl": "https://e.example/"})"), InputError);
    EXPECT_THROW(ReadPage(R"({"defaults": {}})"), InputError);
}

// An X handle is "@" and 1 to 15 ASCII letters, digits or "_".
TEST(OnePage, TakesAnXHandleOfOneTo15Characters)
{
    // The handle is pasted between the quotes without JSON escaping, so a handle with a quote or a
    // backslash must not be added to the lists below: it would break the JSON and be refused for
    // the wrong reason.
    const auto page = [](const std::string& handle) { return R"({"title": "T", "twitter": ")" + handle + R"("})"; };
    // Holds both ends of the range, one character and "@abcdefghijklmno" with 15, and a digit or
    // "_" standing alone.
    for (const std::string handle : {"@a", "@_", "@7", "@abcdefghijklmno", "@Under_Score_123", "@ABCDEFGHIJKLMNO"}) {
        // Caught inside the loop so that a refused handle is named and the handles after it are
        // still tried.
        try {
            EXPECT_EQ(ReadPage(page(handle)).Social.Twitter, handle);
        } catch (const InputError& error) {
            ADD_FAILURE() << handle << " refused: " << error.what();
        }
    }
    // The first two are just outside the range, with no character and with 16. The "é" is given as
    // its two UTF-8 bytes: it is a letter, but not an ASCII one.
    for (const std::string handle : {"@", "@abcdefghijklmnop", "@a-b", "@a.b", "@a b", "@caf\xC3\xA9", "@@ab", "ab@"})
        EXPECT_THROW(ReadPage(page(handle)), InputError) << handle;
}

// --- The block --------------------------------------------------------------

TEST(SocialBlock, FollowsTheWindowsTagsInItsOrder)
{
    MetaTagInput input;
    input.Title = "Home";
    input.Description = "Our shop";
    input.Author = "Web Team";
    input.AuthorChecked = true;
    SocialTags tags;
    // Url and Canonical differ on purpose: og:url must show the first and the canonical link the
    // second, which equal values could not tell apart.
    tags.Url = "https://shop.example/";
    tags.Canonical = "https://shop.example/index";
    tags.Image = "https://shop.example/card.png";
    tags.ImageAlt = "Our logo";
    tags.Type = "article";
    tags.SiteName = "Shop";
    tags.Locale = "en_GB";
    tags.Twitter = "@shop";
    tags.JsonLd = false; // the structured data's own tests look at its script
    const ComposedBlock block = ComposeBlock(input, tags);
    // The whole text is compared, which fixes the order of the tags and the CRLF after every line
    // but the last. The one ImageAlt is written twice, for Open Graph and for X.
    EXPECT_EQ(block.Text,
              "<head>\r\n"
              "<title>Home</title>\r\n"
              "<meta name=\"description\" content=\"Our shop\">\r\n"
              "<meta name=\"author\" content=\"Web Team\">\r\n"
              "<link rel=\"canonical\" href=\"https://shop.example/index\">\r\n"
              "<meta property=\"og:title\" content=\"Home\">\r\n"
              "<meta property=\"og:description\" content=\"Our shop\">\r\n"
              "<meta property=\"og:type\" content=\"article\">\r\n"
              "<meta property=\"og:url\" content=\"https://shop.example/\">\r\n"
              "<meta property=\"og:image\" content=\"https://shop.example/card.png\">\r\n"
              "<meta property=\"og:image:alt\" content=\"Our logo\">\r\n"
              "<meta property=\"og:site_name\" content=\"Shop\">\r\n"
              "<meta property=\"og:locale\" content=\"en_GB\">\r\n"
              "<meta name=\"twitter:card\" content=\"summary_large_image\">\r\n"
              "<meta name=\"twitter:site\" content=\"@shop\">\r\n"
              "<meta name=\"twitter:image:alt\" content=\"Our logo\">\r\n"
              "</head>");
    // Title, image and URL are all given, so there is nothing to warn about.
    EXPECT_TRUE(block.Warnings.empty());
}

TEST(SocialBlock, APageWithOnlyTheWindowsKeysComposesAsTheWindowDoes)
{
    // Three inputs are compared: one with nothing entered, one with text that HTML treats
    // specially and a script redirect, and one whose redirect is ticked while its URL is still the
    // default.
    MetaTagInput empty;
    MetaTagInput full;
    full.Title = "A & \"B\" <i>";
    full.Description = "d";
    full.Keywords = "k";
    full.Robots = "INDEX";
    full.RobotsChecked = true;
    full.RedirectUrl = "next.html";
    full.RedirectSeconds = "5";
    // Ticks the redirect and chooses the script in one step.
    full.RedirectUrlEnabled = full.JavaSelected = true;
    MetaTagInput missingUrl;
    missingUrl.Title = "t";
    missingUrl.RedirectUrl = std::string(DefaultRedirectUrl);
    missingUrl.RedirectSeconds = "0";
    missingUrl.RedirectUrlEnabled = missingUrl.MetaSelected = true;
    for (const MetaTagInput& input : {empty, full, missingUrl}) {
        const MetaTagResult window = ComposeMetaTags(input);
        // Empty social tags must add nothing, so the text has to match the window's to the last
        // character.
        const ComposedBlock block = ComposeBlock(input, {});
        EXPECT_EQ(block.Text, window.Text);
        // The sizes are asserted first, as the loop indexes both lists.
        ASSERT_EQ(block.Warnings.size(), window.Warnings.size());
        // The window's warnings are values that WarningMessage turns into text, while the block
        // holds the text already, so they are converted before they are compared.
        for (std::size_t index = 0; index < window.Warnings.size(); ++index)
            EXPECT_EQ(block.Warnings[index], WarningMessage(window.Warnings[index]));
    }
}

TEST(SocialBlock, EscapesItsValuesForAnAttribute)
{
    // A social key is text; og:title shows what the window's title, which is
    // HTML, shows: "&amp;" is "&" there.
    struct Case {
        // Used twice in the same run, as the page's title and as its site name, to show how
        // differently the two are read.
        std::string Given;
        std::string Written;
        std::string TitleWritten;
    };
    // The two results differ in the fourth row alone. As a site name "&amp;" is five characters of
    // text, so its "&" is escaped again to "&amp;amp;". As a title it is HTML that shows "&",
    // which is escaped once and gives "&amp;". Letters outside ASCII and the apostrophe stay as
    // they are.
    const Case cases[]{
        {"Tom & Jerry", "Tom &amp; Jerry", "Tom &amp; Jerry"},
        {"say \"hi\"", "say &quot;hi&quot;", "say &quot;hi&quot;"},
        {"<script>", "&lt;script&gt;", "&lt;script&gt;"},
        {"&amp; stays text", "&amp;amp; stays text", "&amp; stays text"},
        {"it's ünïcödé €", "it's ünïcödé €", "it's ünïcödé €"},
    };
    for (const Case& c : cases) {
        MetaTagInput input;
        input.Title = c.Given;
        SocialTags tags;
        // Holds each of the four characters that need escaping between double quotes, in a URL
        // that IsAbsoluteHttpUrl would accept.
        tags.Url = "https://e.example/?a=1&b=\"<>\"";
        tags.SiteName = c.Given;
        const std::string text = ComposeBlock(input, tags).Text;
        // The closing quote and the line's end are part of the searched text, so a value with
        // something left over behind it is not found.
        EXPECT_NE(text.find("<meta property=\"og:title\" content=\"" + c.TitleWritten + "\">\r\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("<meta property=\"og:site_name\" content=\"" + c.Written + "\">\r\n"), std::string::npos)
            << text;
        // No Canonical is set, so the link takes the page's Url, and it must be escaped there as
        // well.
        EXPECT_NE(text.find("<link rel=\"canonical\" href=\"https://e.example/?a=1&amp;b=&quot;&lt;&gt;&quot;\">"),
                  std::string::npos)
            << text;
        // The window's own title stays exactly as typed.
        EXPECT_NE(text.find("<title>" + c.Given + "</title>"), std::string::npos) << text;
    }
}

// What goes in and what is a warning, by the properties the Open Graph
// protocol requires (title, type, image, url) and the card X shows.
struct WarningCase {
    const char* Name;
    MetaTagInput Input;
    SocialTags Tags;
    // Pieces of the block's text, not whole tags; some run from a property's name into its value,
    // so that both are checked together.
    std::vector<std::string> Present;
    // Pieces that must not occur anywhere in the text, so "og:" rules out every Open Graph tag at
    // once.
    std::vector<std::string> Absent;
    // All the warnings in their order; an empty list means that there must be none.
    std::vector<std::string> Warnings;
};

// An input with a title and the default redirect values but with no redirect ticked, so that the
// warnings in the rows come from the title and the social tags.
MetaTagInput Titled(const char* title)
{
    MetaTagInput input;
    input.Title = title;
    input.RedirectUrl = std::string(DefaultRedirectUrl);
    input.RedirectSeconds = std::string(DefaultRedirectSeconds);
    return input;
}

// The URL decides whether there are Open Graph and X tags at all: an image or a handle without it
// gives a warning and no tag, while a canonical link stands on its own. With a URL the type falls
// back to "website", and the image decides between the large card and the summary. "NothingAtAll"
// gives the window's own message and no head.
const WarningCase WarningCases[]{
    {"UrlAndImage",
     Titled("T"),
     {.Url = "https://e.example/", .Image = "https://e.example/i.png"},
     {"og:url", "og:image", "og:type\" content=\"website", "twitter:card\" content=\"summary_large_image"},
     {"og:description"},
     {}},
    {"UrlWithoutImage",
     Titled("T"),
     {.Url = "https://e.example/"},
     {"og:url", "og:title", "twitter:card\" content=\"summary\""},
     {"og:image"},
     {"no \"image\": the page's Open Graph image (og:image) is left out, and X shows a summary card"}},
    {"UrlWithoutTitle",
     Titled(""),
     {.Url = "https://e.example/", .Image = "https://e.example/i.png"},
     {"og:url", "<head>\r\n<link rel=\"canonical\""},
     {"og:title", "<title>"},
     {"no \"title\": the page's Open Graph title (og:title) is left out"}},
    {"ImageAltWithoutImage",
     Titled("T"),
     {.Url = "https://e.example/", .ImageAlt = "alt"},
     {"og:url"},
     {"image:alt", "alt\""},
     {"no \"image\": the page's Open Graph image (og:image) is left out, and X shows a summary card",
      "\"imageAlt\" without \"image\" is left out"}},
    {"ImageWithoutUrl",
     Titled("T"),
     {.Image = "https://e.example/i.png", .Twitter = "@e"},
     {},
     {"og:", "twitter:", "canonical"},
     {"no \"url\": the Open Graph and X card tags are left out"}},
    {"CanonicalAloneIsNoSocialPage",
     Titled("T"),
     {.Canonical = "https://e.example/"},
     {"<link rel=\"canonical\" href=\"https://e.example/\">"},
     {"og:", "twitter:"},
     {}},
    {"OnlySocialTagsNeedNoWindowKeys",
     Titled(""),
     {.Canonical = "https://e.example/"},
     {"<head>\r\n<link rel=\"canonical\" href=\"https://e.example/\">\r\n</head>"},
     {},
     {}},
    {"NothingAtAll", Titled(""), {}, {}, {"<head>"}, {"Please enter data for one or more meta tags."}},
};

class SocialWarnings : public testing::TestWithParam<WarningCase> {};

// Composes the row once and looks at the text from both sides, at what must be there and at what
// must not.
TEST_P(SocialWarnings, FollowTheRequiredProperties)
{
    const WarningCase& c = GetParam();
    const ComposedBlock block = ComposeBlock(c.Input, c.Tags);
    for (const std::string& present : c.Present)
        EXPECT_NE(block.Text.find(present), std::string::npos) << present << " in\n" << block.Text;
    for (const std::string& absent : c.Absent)
        EXPECT_EQ(block.Text.find(absent), std::string::npos) << absent << " in\n" << block.Text;
    // Compares the complete lists, so an extra warning fails just as a missing one does.
    EXPECT_EQ(block.Warnings, c.Warnings);
}

INSTANTIATE_TEST_SUITE_P(Pages, SocialWarnings, testing::ValuesIn(WarningCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- Into pages that exist --------------------------------------------------

// A page's head that already has tags of these kinds, some that the program
// writes, some that it does not.
struct IntoCase {
    const char* Name;
    // The page before the merge, with LF line ends and mostly with indented tags, unlike the
    // block's.
    std::string Page;
    std::string Expected;
};

// The block for {"title": "Home", "url": "https://shop.example/", "image": "card.png"}.
std::string ShopBlock()
{
    // Without the structured data, which its own tests look at.
    SitePage page =
        ReadPage(R"({"title": "Home", "url": "https://shop.example/", "image": "card.png", "jsonLd": false})");
    return ComposeBlock(page.Input, page.Social).Text;
}

// The block's tags as the merge writes them into a page: without the head element around them,
// indented by two blanks like the page's tags, and with LF instead of CRLF. It has to stand above
// IntoCases, whose initializer uses it, because objects in one source file are initialized in the
// order they are written.
const std::string ShopRun = "  <title>Home</title>\n"
                            "  <link rel=\"canonical\" href=\"https://shop.example/\">\n"
                            "  <meta property=\"og:title\" content=\"Home\">\n"
                            "  <meta property=\"og:type\" content=\"website\">\n"
                            "  <meta property=\"og:url\" content=\"https://shop.example/\">\n"
                            "  <meta property=\"og:image\" content=\"https://shop.example/card.png\">\n"
                            "  <meta name=\"twitter:card\" content=\"summary_large_image\">\n";

// In the first row the old title is replaced where it stands, and the rest of the block follows
// it. In the last one "OG:Title" given by name and " Canonical " with blanks around it are still
// recognised, while "canonical-ish" is another rel and stays. That page has no title, so the new
// one comes with the other missing tags after the last tag that was replaced.
const IntoCase IntoCases[]{
    {"NoSocialTagsYet",
     "<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>Old</title>\n</head>\n<body></body>\n</html>\n",
     "<html>\n<head>\n  <meta charset=\"utf-8\">\n" + ShopRun + "</head>\n<body></body>\n</html>\n"},
    {"OldTagsOfTheKindsWrittenGoOthersStay",
     "<html>\n<head>\n"
     "  <title>Old</title>\n"
     "  <link rel=\"stylesheet\" href=\"s.css\">\n"
     "  <link rel=\"canonical\" href=\"https://old.example/\">\n"
     "  <meta property=\"og:title\" content=\"Old\">\n"
     "  <meta property=\"og:video\" content=\"https://old.example/v.mp4\">\n"
     "  <meta property=\"article:published_time\" content=\"2024-01-01\">\n"
     "  <meta property=\"fb:app_id\" content=\"123\">\n"
     "  <meta property=\"og:image\" content=\"https://old.example/old.png\">\n"
     "  <meta property=\"og:site_name\" content=\"Old site\">\n"
     "  <meta name=\"twitter:card\" content=\"summary\">\n"
     "  <meta name=\"twitter:creator\" content=\"@someone\">\n"
     "</head>\n</html>\n",
     // Each old tag of a kind the block has takes the block's value where it
     // stands; the site name goes; the type and URL come after the last.
     "<html>\n<head>\n"
     "  <title>Home</title>\n"
     "  <link rel=\"stylesheet\" href=\"s.css\">\n"
     "  <link rel=\"canonical\" href=\"https://shop.example/\">\n"
     "  <meta property=\"og:title\" content=\"Home\">\n"
     "  <meta property=\"og:video\" content=\"https://old.example/v.mp4\">\n"
     "  <meta property=\"article:published_time\" content=\"2024-01-01\">\n"
     "  <meta property=\"fb:app_id\" content=\"123\">\n"
     "  <meta property=\"og:image\" content=\"https://shop.example/card.png\">\n"
     "  <meta name=\"twitter:card\" content=\"summary_large_image\">\n"
     "  <meta property=\"og:type\" content=\"website\">\n"
     "  <meta property=\"og:url\" content=\"https://shop.example/\">\n"
     "  <meta name=\"twitter:creator\" content=\"@someone\">\n"
     "</head>\n</html>\n"},
    {"PropertiesByNameInAnyCaseAndSpacedRel",
     "<head>\n"
     "  <meta name=\"OG:Title\" content=\"Old\">\n"
     "  <meta property=\"twitter:card\" content=\"summary\">\n"
     "  <link rel=\" Canonical \" href=\"/old\">\n"
     "  <link rel=\"canonical-ish\" href=\"/kept\">\n"
     "</head>\n",
     "<head>\n"
     "  <meta property=\"og:title\" content=\"Home\">\n"
     "  <meta name=\"twitter:card\" content=\"summary_large_image\">\n"
     "  <link rel=\"canonical\" href=\"https://shop.example/\">\n"
     "  <title>Home</title>\n"
     "  <meta property=\"og:type\" content=\"website\">\n"
     "  <meta property=\"og:url\" content=\"https://shop.example/\">\n"
     "  <meta property=\"og:image\" content=\"https://shop.example/card.png\">\n"
     "  <link rel=\"canonical-ish\" href=\"/kept\">\n"
     "</head>\n"},
};

class IntoPages : public testing::TestWithParam<IntoCase> {};

// Checks the merge in two ways: against the exact text expected, and by reading the heads again
// and comparing their elements, which holds for any page added to the table.
TEST_P(IntoPages, HoldExactlyTheBlocksSocialTags)
{
    const IntoCase& c = GetParam();
    const std::string block = ShopBlock();
    const std::string merged = MergeHead(c.Page, block);
    EXPECT_EQ(merged, c.Expected);
    // Merging the same block again must find its own tags and leave them alone; otherwise each run
    // of the program would add to the page or reorder it.
    EXPECT_EQ(MergeHead(merged, block), merged) << "a second run changes the page";

    // Seen by the tests' own reading of a head: the managed elements are the
    // block's (in the page's order where the page had them), and every other
    // element of the page stays as it was.
    std::vector<std::string> managed, blockManaged, others, pageOthers;
    // The conditional picks the list that the element's source is added to.
    for (const HeadChild& child : HeadElements(merged))
        (child.Managed ? managed : others).push_back(child.Source);
    for (const HeadChild& child : HeadElements(block)) {
        // If the reader of heads did not know one of the block's tags as managed, the comparison
        // below would say nothing about it, so the test stops here.
        ASSERT_TRUE(child.Managed) << child.Source;
        blockManaged.push_back(child.Source);
    }
    for (const HeadChild& child : HeadElements(c.Page))
        if (!child.Managed)
            pageOthers.push_back(child.Source);
    // The managed elements may stand in the page's order instead of the block's, so both lists are
    // sorted. Doubles are kept by the sort, so an old tag left beside its replacement still makes
    // the lists differ.
    std::sort(managed.begin(), managed.end());
    std::sort(blockManaged.begin(), blockManaged.end());
    EXPECT_EQ(managed, blockManaged);
    // Not sorted: the page's other elements must keep their order as well as their text.
    EXPECT_EQ(others, pageOthers);
}

INSTANTIATE_TEST_SUITE_P(Shapes, IntoPages, testing::ValuesIn(IntoCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A page whose block has no social tags loses the ones it had of the kinds
// the program writes: the block says what the head holds.
TEST(IntoPages, ABlockWithoutThemTakesThemOut)
{
    // Two managed elements that the new block lacks, and og:audio, which is not of a kind the
    // program writes and so has to survive.
    const std::string page = "<head>\n<title>Old</title>\n<link rel=\"canonical\" href=\"https://old.example/\">\n"
                             "<meta property=\"og:url\" content=\"https://old.example/\">\n"
                             "<meta property=\"og:audio\" content=\"a.mp3\">\n</head>\n";
    // The removed tags take their line breaks with them, so no empty lines are left, and the
    // block's CRLF does not get into the page.
    EXPECT_EQ(MergeHead(page, "<head>\r\n<title>New</title>\r\n</head>"),
              "<head>\n<title>New</title>\n<meta property=\"og:audio\" content=\"a.mp3\">\n</head>\n");
}

} // namespace
