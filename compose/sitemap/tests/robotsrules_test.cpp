// robots.txt read as RFC 9309 reads it, for a crawler of no group of its own:
// each case a file, a path and whether the path may be fetched. The cases
// follow the RFC's sections 2.1 (groups), 2.2.2 (matching and its
// percent-encoding table) and 2.2.3 ("*" and "$"), and the examples of
// section 5.
#include "compose/sitemap/robotsrules.h"
#include "compose/testsupport/casename.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests whether a path may be fetched under a given robots.txt. Each row is a small file, a path
// and the expected answer; the one parameterized test parses the file into a RobotsRules and asks
// allows() about the path. Files that several rows share are the named constants, so that one text
// can be tried with paths that fall on either side of a rule. The rows go from choosing between
// rules, through wildcards and percent-encoding, to groups and the syntax of lines. A last test
// covers rules built from no file.
struct RobotsCase {
    const char* What;
    std::string RobotsTxt;
    std::string Path;
    bool Allowed;
};

// The path is printed with the label because several rows share one file and differ only in the
// path.
void PrintTo(const RobotsCase& test, std::ostream* out)
{
    *out << test.What << ": " << test.Path;
}

class RobotsMatching : public testing::TestWithParam<RobotsCase> {};

TEST_P(RobotsMatching, AllowsWhatTheRfcAllows)
{
    // The rules are parsed afresh for each row, so no row can affect another.
    EXPECT_EQ(RobotsRules(GetParam().RobotsTxt).allows(GetParam().Path), GetParam().Allowed);
}

// The longest matching pattern decides. /shop/toys/a.html matches both "/shop/" (6 characters) and
// "/shop/toys/" (11), so the allow wins; /shop/a.html matches only the disallow.
const std::string Shop = "User-agent: *\nDisallow: /shop/\nAllow: /shop/toys/\n";
// Both patterns have the same length, so length cannot decide and the allow has to win.
const std::string Tie = "User-agent: *\nDisallow: /page\nAllow: /page\n";
// The same rules the other way round. Code that let the first or the last rule win would pass one
// of the two files and fail the other.
const std::string TieReversed = "User-agent: *\nAllow: /page\nDisallow: /page\n";
// Without a "$" a pattern only has to match the start of a path, so /docs/a.pdf.html is blocked as
// well: its first part, /docs/a.pdf, satisfies the pattern.
const std::string Pdf = "User-agent: *\nDisallow: /*.pdf\n";
// The "$" ties the match to the path's end, so /a.pdf is blocked and /a.pdf.html is not.
const std::string PdfAtEnd = "User-agent: *\nDisallow: /*.pdf$\n";
// The first group blocks everything, but only for Googlebot. /index.html must stay allowed, or
// rules would be leaking from a group that is not for "*".
const std::string Groups = "User-agent: Googlebot\nDisallow: /\n\nUser-agent: *\nDisallow: /private/\n";
// Two groups for "*" with another crawler's between them. The rules of both apply, /a/ and /c/,
// while /b/ belongs to bingbot and blocks nothing here.
const std::string Combined = "User-agent: *\nDisallow: /a/\n\nUser-agent: bingbot\nDisallow: /b/\n\n"
                             "User-agent: *\nDisallow: /c/\n";

INSTANTIATE_TEST_SUITE_P(
    Rfc9309, RobotsMatching,
    testing::Values(
        RobotsCase{"no rules at all", "", "/index.html", true},
        RobotsCase{"a rule's prefix", Shop, "/shop/a.html", false},
        RobotsCase{"a longer allow", Shop, "/shop/toys/a.html", true},
        RobotsCase{"a prefix of the rule only", Shop, "/shopping.html", true},
        RobotsCase{"paths are case-sensitive", Shop, "/Shop/a.html", true},
        RobotsCase{"allow wins a tie", Tie, "/page.html", true},
        RobotsCase{"allow wins a tie, in either order", TieReversed, "/page.html", true},
        RobotsCase{"the longer pattern wins, wildcards counted", "User-agent: *\nAllow: /page\nDisallow: /*.html\n",
                   "/page.html", false},
        RobotsCase{"the longer allow wins over a wildcard", "User-agent: *\nAllow: /page.html\nDisallow: /*.html\n",
                   "/page.html", true},
        RobotsCase{"disallow all, allow a folder", "User-agent: *\nDisallow: /\nAllow: /public/\n", "/public/a.html",
                   true},
        RobotsCase{"disallow all", "User-agent: *\nDisallow: /\nAllow: /public/\n", "/a.html", false},
        RobotsCase{"* within", Pdf, "/docs/a.pdf", false},
        RobotsCase{"* matches a prefix, on to the end", Pdf, "/docs/a.pdf.html", false},
        RobotsCase{"* needs its text", Pdf, "/docs/a.html", true},
        RobotsCase{"$ ends the path", PdfAtEnd, "/a.pdf", false},
        RobotsCase{"$ ends the path, none after", PdfAtEnd, "/a.pdf.html", true},
        RobotsCase{"* tried again after a false start", "User-agent: *\nDisallow: /*a*b$\n", "/xaxxbxab", false},
        RobotsCase{"* tried again, to no end", "User-agent: *\nDisallow: /*a*b$\n", "/xaxxbxa", true},
        RobotsCase{"a trailing * is no more", "User-agent: *\nDisallow: /fish*\n", "/fishheads/a.html", false},
        RobotsCase{"allow the root alone", "User-agent: *\nAllow: /$\nDisallow: /\n", "/", true},
        RobotsCase{"allow the root alone, not below", "User-agent: *\nAllow: /$\nDisallow: /\n", "/a.html", false},
        RobotsCase{"a $ before the end is a character", "User-agent: *\nDisallow: /a$b\n", "/a$b.html", false},
        RobotsCase{"a $ before the end is no anchor", "User-agent: *\nDisallow: /a$b\n", "/a", true},
        RobotsCase{"%2A is a star to match", "User-agent: *\nDisallow: /file-%2A.html\n", "/file-*.html", false},
        RobotsCase{"%2A is no wildcard", "User-agent: *\nDisallow: /file-%2A.html\n", "/file-x.html", true},
        RobotsCase{"%24 is a dollar to match", "User-agent: *\nDisallow: /price-%24\n", "/price-$.html", false},
        // Section 2.2.2's table: unreserved characters encoded or not are
        // the same; UTF-8 matches its percent-encoding; "%2F" is no "/".
        RobotsCase{"%62%61%7A is baz", "User-agent: *\nDisallow: /foo/bar/%62%61%7A\n", "/foo/bar/baz", false},
        RobotsCase{"baz is %62%61%7A", "User-agent: *\nDisallow: /foo/bar/baz\n", "/foo/bar/%62%61%7A", false},
        RobotsCase{"UTF-8 in the rule", "User-agent: *\nDisallow: /foo/bar/\xE3\x83\x84\n", "/foo/bar/%E3%83%84",
                   false},
        RobotsCase{"hex digits in either case", "User-agent: *\nDisallow: /caf%c3%a9\n", "/caf%C3%A9.html", false},
        RobotsCase{"%2F is not a slash", "User-agent: *\nDisallow: /a%2Fb\n", "/a/b.html", true},
        RobotsCase{"%2F matches %2F", "User-agent: *\nDisallow: /a%2fb\n", "/a%2Fb.html", false},
        RobotsCase{"a space in a rule", "User-agent: *\nDisallow: /my file\n", "/my%20file.html", false},
        // Section 2.1: groups.
        RobotsCase{"another crawler's group", Groups, "/index.html", true},
        RobotsCase{"the group for *", Groups, "/private/a.html", false},
        RobotsCase{"groups for * taken together, the first", Combined, "/a/x.html", false},
        RobotsCase{"groups for * taken together, the second", Combined, "/c/x.html", false},
        RobotsCase{"another crawler's group among them", Combined, "/b/x.html", true},
        RobotsCase{"* among a group's user-agents", "User-agent: bingbot\nUser-agent: *\nDisallow: /x/\n", "/x/a",
                   false},
        RobotsCase{"* first among a group's user-agents", "User-agent: *\nUser-agent: bingbot\nDisallow: /x/\n", "/x/a",
                   false},
        RobotsCase{"a blank line within the user-agents", "User-agent: *\n\nUser-agent: bingbot\nDisallow: /x/\n",
                   "/x/a", false},
        RobotsCase{"a user-agent after rules starts a group",
                   "User-agent: *\nDisallow: /a/\nUser-agent: googlebot\nDisallow: /g/\n", "/g/x", true},
        RobotsCase{"rules before any user-agent", "Disallow: /x/\nUser-agent: *\nAllow: /y/\n", "/x/a", true},
        RobotsCase{"keys in upper case", "USER-AGENT: *\nDISALLOW: /x/\n", "/x/a", false},
        RobotsCase{"keys in mixed case, no blank", "user-Agent:*\ndisAllow:/x/\n", "/x/a", false},
        RobotsCase{"blanks around keys and values", "  User-agent  :  *  \n\tDisallow : /x/ \n", "/x/a", false},
        RobotsCase{"a user-agent that only starts with *", "User-agent: *bot\nDisallow: /x/\n", "/x/a", true},
        RobotsCase{"comments", "# our rules\nUser-agent: * # everyone\nDisallow: /x/ # not these\n", "/x/a", false},
        RobotsCase{"a comment is no part of the value", "User-agent: *\nDisallow: /x/#y\n", "/x/a", false},
        RobotsCase{"an empty disallow", "User-agent: *\nDisallow:\n", "/a.html", true},
        RobotsCase{"an empty allow is no rule", "User-agent: *\nDisallow: /\nAllow:\n", "/a.html", false},
        RobotsCase{"a sitemap line does not end the group",
                   "User-agent: *\nDisallow: /x/\nSitemap: https://example.com/sitemap.xml\nDisallow: /y/\n", "/y/a",
                   false},
        RobotsCase{"an unknown key does not end the user-agents", "User-agent: *\nCrawl-delay: 5\nDisallow: /x/\n",
                   "/x/a", false},
        RobotsCase{"CR line ends", "User-agent: *\rDisallow: /x/\r", "/x/a", false},
        RobotsCase{"CR LF line ends", "User-agent: *\r\nDisallow: /x/\r\n", "/x/a", false},
        RobotsCase{"no line end at the end", "User-agent: *\nDisallow: /x/", "/x/a", false},
        RobotsCase{"a byte order mark", "\xEF\xBB\xBFUser-agent: *\nDisallow: /x/\n", "/x/a", false},
        RobotsCase{"a line without a colon", "User-agent: *\nDisallow /x/\n", "/x/a", true}),
    CaseNameFromWhat{});

// Uses the default constructor, which the table never reaches, since its rows all pass a text. It
// has to give the same answer as a file without rules.
TEST(RobotsRules, WithoutARobotsTxtAllowEverything)
{
    EXPECT_TRUE(RobotsRules().allows("/"));
    EXPECT_TRUE(RobotsRules().allows("/private/a.html"));
}

} // namespace
