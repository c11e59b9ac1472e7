// Which pages are their host's page for missing pages, and whether a canonical
// link names the page itself, compared as the web compares URLs.
#include "compose/sitemap/pagechoice.h"
#include "compose/testsupport/casename.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests two yes-or-no questions about a page: whether its path is a 404.html, and whether a
// canonical href leads to the page's own URL. The first is asked in direct calls, the second
// through a table in which each row gives an href, the page's URL and the expected answer. One
// parameterized test passes the row to CanonicalNamesUrl, so a new spelling of a link needs a row
// and no new code. CaseNameFromWhat names the tests, and GoogleTest needs those names to be
// distinct within the table.
TEST(NotFoundPage, IsA404HtmlInAnyFolderAnyCase)
{
    EXPECT_TRUE(IsNotFoundPage("404.html"));
    EXPECT_TRUE(IsNotFoundPage("docs/404.HTML"));
    EXPECT_FALSE(IsNotFoundPage("404-help.html"));
    // This name and a404.html below both end in "404.html", so comparing only the end of the path
    // would take them. The match has to begin at the start of the path or just after a slash.
    EXPECT_FALSE(IsNotFoundPage("error404.html"));
    EXPECT_FALSE(IsNotFoundPage("404/index.html"));
    EXPECT_FALSE(IsNotFoundPage("a404.html"));
}

struct CanonicalCase {
    const char* What;
    std::string Href;
    std::string PageUrl;
    // The expected answer: true when Href, resolved against PageUrl, is PageUrl again.
    bool Names;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CanonicalCase. A failure then shows both sides of the comparison.
void PrintTo(const CanonicalCase& test, std::ostream* out)
{
    *out << test.What << ": " << test.Href << " on " << test.PageUrl;
}

class Canonical : public testing::TestWithParam<CanonicalCase> {};

TEST_P(Canonical, NamesThePageWhenItsUrlIsThePages)
{
    EXPECT_EQ(CanonicalNamesUrl(GetParam().Href, GetParam().PageUrl), GetParam().Names);
}

// An index page is known by its folder's URL. A link to docs/index.html therefore has to compare
// equal to this, though the strings differ.
const std::string Docs = "https://example.com/docs/"; // docs/index.html
const std::string Guide = "https://example.com/docs/guide.html";
// The hex digits are in capitals, so the rows with raw UTF-8 and with %c3%a9 pass only if both
// sides are brought to one form.
const std::string Cafe = "https://example.com/caf%C3%A9.html";
const std::string Tom = "https://example.com/Tom%20&%20Jerry's.html";

// "../docs/./guide.html" on the guide page goes up from /docs/ to /, down into docs/, and drops
// the ".", which gives /docs/guide.html. %67 is "g", an unreserved character, so decoding it
// changes nothing, whereas %2F must not become a slash.
INSTANTIATE_TEST_SUITE_P(
    Urls, Canonical,
    testing::Values(
        CanonicalCase{"itself, absolute", Guide, Guide, true},
        CanonicalCase{"itself, relative", "guide.html", Guide, true},
        CanonicalCase{"itself, from the host's root", "/docs/guide.html", Guide, true},
        CanonicalCase{"itself, through dot segments", "../docs/./guide.html", Guide, true},
        CanonicalCase{"itself, absolute with dot segments", "https://example.com/x/../docs/guide.html", Guide, true},
        CanonicalCase{"itself, without a scheme", "//example.com/docs/guide.html", Guide, true},
        CanonicalCase{"scheme and host in capitals", "HTTPS://Example.COM/docs/guide.html", Guide, true},
        CanonicalCase{"the scheme's own port", "https://example.com:443/docs/guide.html", Guide, true},
        CanonicalCase{"blanks and a line end around it", " \n https://example.com/docs/guide.html\t", Guide, true},
        CanonicalCase{"a line end within it", "https://example.com/docs/gui\nde.html", Guide, true},
        CanonicalCase{"a fragment", "guide.html#top", Guide, true},
        CanonicalCase{"empty: the page itself", "", Guide, true},
        CanonicalCase{"an index page by its folder", "https://example.com/docs/", Docs, true},
        CanonicalCase{"an index page by its file", "https://example.com/docs/index.html", Docs, true},
        CanonicalCase{"an index page, relative to its file", "index.html", Docs, true},
        CanonicalCase{"an index page, relative", "./", Docs, true},
        CanonicalCase{"UTF-8 as written", "café.html", Cafe, true},
        CanonicalCase{"percent-encoded in lower case", "/caf%c3%a9.html", Cafe, true},
        CanonicalCase{"unreserved characters encoded", "/docs/%67uide.html", Guide, true},
        CanonicalCase{"a space and & and ' as written", "Tom & Jerry's.html", Tom, true},
        CanonicalCase{"another page", "https://example.com/docs/other.html", Guide, false},
        CanonicalCase{"another page, relative", "other.html", Guide, false},
        CanonicalCase{"the folder without its slash", "https://example.com/docs", Docs, false},
        CanonicalCase{"the path's case", "https://example.com/Docs/guide.html", Guide, false},
        CanonicalCase{"another scheme", "http://example.com/docs/guide.html", Guide, false},
        CanonicalCase{"another host", "https://www.example.com/docs/guide.html", Guide, false},
        CanonicalCase{"another port", "https://example.com:8443/docs/guide.html", Guide, false},
        CanonicalCase{"a query", "guide.html?print=1", Guide, false},
        CanonicalCase{"the folder above", "../", Docs, false},
        CanonicalCase{"an encoded slash", "https://example.com/docs%2Fguide.html", Guide, false},
        CanonicalCase{"not a web address", "mailto:web@example.com", Guide, false}),
    CaseNameFromWhat{});

} // namespace
