// The Sitemap line put into robots.txt: exactly one for this sitemap, every
// other byte of the user's file kept.
#include "compose/sitemap/robotsfile.h"
#include "compose/testsupport/casename.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Tests the rewriting of a robots.txt so that it names one given sitemap. Each row holds the file
// before and the whole file expected after, and a single parameterized test runs WithSitemapLine
// on the first with this URL. The rows cover a file that has to be made, a line appended, a line
// replaced where it stands and a repeated line removed. The expected texts spell the URL out, so
// changing this constant means changing the rows too.
const std::string Url = "https://example.com/sitemap.xml";

struct RobotsFileCase {
    const char* What;
    // No value means there is no robots.txt, which differs from a file without content: the first
    // gets a whole group that allows everything, the second only the Sitemap line.
    std::optional<std::string> Before;
    // The entire file, compared byte for byte, so a changed line end or a lost blank fails the
    // row.
    std::string After;
};

// Prints the label alone, since the files run over several lines.
void PrintTo(const RobotsFileCase& test, std::ostream* out)
{
    *out << test.What;
}

class SitemapLine : public testing::TestWithParam<RobotsFileCase> {};

TEST_P(SitemapLine, IsThereOnceWithTheRestKept)
{
    EXPECT_EQ(WithSitemapLine(GetParam().Before, Url), GetParam().After);
}

// An appended line takes the line end the file already uses, CR LF, LF or CR, and a last line
// without one is ended first: "Disallow: /x/" becomes "Disallow: /x/\n" before the Sitemap line
// follows. A line counts as ours by its URL: capitals in scheme and host do not matter, but http
// for https or /Sitemap.xml makes another sitemap. Of two, the first place is kept, and rewritten
// if spelled otherwise. A hex escape such as \xBF takes in any hex digits after it, so the next
// character must not be one.
INSTANTIATE_TEST_SUITE_P(
    RobotsTxt, SitemapLine,
    testing::Values(
        RobotsFileCase{"none: made", std::nullopt,
                       "User-agent: *\nAllow: /\nSitemap: https://example.com/sitemap.xml\n"},
        RobotsFileCase{"an empty file", "", "Sitemap: https://example.com/sitemap.xml\n"},
        RobotsFileCase{"appended, the file's CR LF line ends, its comments and blanks kept",
                       "# Our rules\r\nUser-agent: *  \r\nDisallow: /drafts/ # not yet\r\n\r\n",
                       "# Our rules\r\nUser-agent: *  \r\nDisallow: /drafts/ # not yet\r\n\r\n"
                       "Sitemap: https://example.com/sitemap.xml\r\n"},
        RobotsFileCase{"appended after a last line without a line end", "User-agent: *\nDisallow: /x/",
                       "User-agent: *\nDisallow: /x/\nSitemap: https://example.com/sitemap.xml\n"},
        RobotsFileCase{"appended with CR line ends", "User-agent: *\rDisallow: /x/\r",
                       "User-agent: *\rDisallow: /x/\rSitemap: https://example.com/sitemap.xml\r"},
        RobotsFileCase{"ours, written otherwise, replaced in its place",
                       "sitemap:  HTTPS://Example.COM/sitemap.xml\r\nUser-agent: *\r\nDisallow:\r\n",
                       "Sitemap: https://example.com/sitemap.xml\r\nUser-agent: *\r\nDisallow:\r\n"},
        RobotsFileCase{"ours as it is kept, however spaced and commented",
                       "User-agent: *\nDisallow:\nSITEMAP:https://example.com/sitemap.xml   # ours\n",
                       "User-agent: *\nDisallow:\nSITEMAP:https://example.com/sitemap.xml   # ours\n"},
        RobotsFileCase{"ours twice: the second goes",
                       "Sitemap: https://example.com/sitemap.xml\nUser-agent: *\nDisallow:\n"
                       "Sitemap: https://example.com/sitemap.xml\n# end\n",
                       "Sitemap: https://example.com/sitemap.xml\nUser-agent: *\nDisallow:\n# end\n"},
        RobotsFileCase{"ours twice, the second last and without a line end",
                       "Sitemap: https://EXAMPLE.com/sitemap.xml\nUser-agent: *\n"
                       "Sitemap: https://example.com/sitemap.xml",
                       "Sitemap: https://example.com/sitemap.xml\nUser-agent: *\n"},
        RobotsFileCase{"other sitemaps stay: another host's, a news sitemap, the old scheme",
                       "User-agent: *\nDisallow:\nSitemap: https://shop.example.net/sitemap.xml\n"
                       "Sitemap: https://example.com/news-sitemap.xml\nSitemap: http://example.com/sitemap.xml\n",
                       "User-agent: *\nDisallow:\nSitemap: https://shop.example.net/sitemap.xml\n"
                       "Sitemap: https://example.com/news-sitemap.xml\nSitemap: http://example.com/sitemap.xml\n"
                       "Sitemap: https://example.com/sitemap.xml\n"},
        RobotsFileCase{"the path's case counts", "Sitemap: https://example.com/Sitemap.xml\n",
                       "Sitemap: https://example.com/Sitemap.xml\nSitemap: https://example.com/sitemap.xml\n"},
        RobotsFileCase{"a byte order mark before ours",
                       "\xEF\xBB\xBFSitemap: https://Example.com/sitemap.xml\nUser-agent: *\n",
                       "\xEF\xBB\xBFSitemap: https://example.com/sitemap.xml\nUser-agent: *\n"},
        RobotsFileCase{"a byte order mark alone", "\xEF\xBB\xBF",
                       "\xEF\xBB\xBFSitemap: https://example.com/sitemap.xml\n"},
        RobotsFileCase{"bytes that are not UTF-8 kept", "User-agent: *\nDisallow: /caf\xE9/\n",
                       "User-agent: *\nDisallow: /caf\xE9/\nSitemap: https://example.com/sitemap.xml\n"}),
    CaseNameFromWhat{});

} // namespace
