// What a reader sees of a page, which the dates follow: the text that shows,
// not the bytes that do not.
#include "compose/sitemap/pagetext.h"
#include "compose/testsupport/casename.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests the reduction of a page to its visible text, and the hash and digest that tell one state
// of a page from another. A table gives pages and the text expected of each, with the syntax to
// read them by, and one parameterized test compares the two exactly. The digest tests then take
// such text together with a PageSnippet and change one part at a time against a common baseline.
struct TextCase {
    const char* What;
    std::string Page;
    std::string Text;
    // HTML unless a row says otherwise, so only the rows that depend on XHTML's reading name a
    // syntax.
    PageSyntax Syntax = PageSyntax::Html;
};

// Only the label is printed. The page itself would bury it, and the comparison already shows both
// texts.
void PrintTo(const TextCase& test, std::ostream* out)
{
    *out << test.What;
}

class ReaderTexts : public testing::TestWithParam<TextCase> {};

TEST_P(ReaderTexts, AreWhatShows)
{
    EXPECT_EQ(ReaderText(GetParam().Page, GetParam().Syntax), GetParam().Text);
}

// A tag leaves a blank and a comment leaves nothing: "<p>Oak</p><p>trains</p>" gives "Oak trains",
// but a comment between the words gives "Oaktrains". Blanks are then collapsed and dropped at both
// ends. The "/" in "<script/>" closes the element only in XHTML, where "a" remains; in HTML the
// script runs on to "</script>", takes "<p>a</p>" with it and leaves "b".
INSTANTIATE_TEST_SUITE_P(
    Pages, ReaderTexts,
    testing::Values(
        TextCase{"a page", "<!DOCTYPE html><html><head><title>Toys</title></head><body><p>Oak trains</p></body></html>",
                 "Oak trains"},
        TextCase{"white space collapsed", "<body>\n  <p>Oak \t trains</p>\n\n  <p>and  dolls</p>\n</body>",
                 "Oak trains and dolls"},
        TextCase{"a tag is a break between words", "<p>Oak</p><p>trains</p>", "Oak trains"},
        TextCase{"a start tag alone is a break too", "Oak<br>trains<img src=\"t.png\">and dolls",
                 "Oak trains and dolls"},
        TextCase{"comments are nothing", "<p>Oak<!-- built 2024-05-01 12:00 -->trains</p>", "Oaktrains"},
        TextCase{"a comment with dashes and tags", "<p>a<!-- <p>hidden</p> -- still --></p>b", "a b"},
        TextCase{"empty comments", "a<!-->b<!--->c", "abc"}, TextCase{"a comment ended by --!>", "a<!-- x --!>b", "ab"},
        TextCase{"an unclosed comment runs to the end", "a<!-- b", "a"},
        TextCase{"a doctype and a processing instruction", "<!DOCTYPE html><?php echo 1 ?>a", "a"},
        TextCase{"scripts and styles", "<script>var x = '<p>no</p>';</script><style>p { }</style>a", "a"},
        TextCase{"a script's end tag in any case", "<SCRIPT type=\"text/javascript\">x</Script >a", "a"},
        TextCase{"a template", "<template><p>not shown</p></template>a", "a"},
        TextCase{"a noscript, hidden where scripts run", "<noscript><p>Turn scripts on</p></noscript>a", "a"},
        TextCase{"an iframe's fallback", "<iframe src=\"x\">fallback</iframe>a", "a"},
        TextCase{"the title is the head's", "<title>Toys</title>a", "a"},
        TextCase{"a textarea shows its text as written", "<textarea>Write <b>here</b></textarea>", "Write <b>here</b>"},
        TextCase{"plaintext runs to the end", "a<plaintext><p>b</p>", "a <p>b</p>"},
        TextCase{"attributes are no text", "<img alt=\"a > b\" src=\"x.png\">c", "c"},
        TextCase{"a > in a quoted value ends no tag", "<a title='x>y' href=\"/\">link</a>", "link"},
        TextCase{"a < that starts no tag", "1 < 2 <3", "1 < 2 <3"},
        TextCase{"an end tag of no letter", "a</ x>b", "a b"},
        TextCase{"character references as written", "<p>Tom &amp; Jerry&#39;s</p>", "Tom &amp; Jerry&#39;s"},
        TextCase{"CDATA in XHTML is text", "<p>a<![CDATA[ <b> ]]>c</p>", "a <b> c", PageSyntax::Xhtml},
        TextCase{"CDATA in HTML is a comment", "<p>a<![CDATA[ x ]]>c</p>", "ac"},
        TextCase{"an empty script in XHTML", "<script src=\"x.js\"/><p>a</p>", "a", PageSyntax::Xhtml},
        TextCase{"an empty script in HTML hides what follows", "<script src=\"x.js\"/><p>a</p></script>b", "b"}),
    CaseNameFromWhat{});

// The reference values of FNV-1a 64 (Fowler, Noll and Vo's test suite).
TEST(Fnv1a64, GivesTheReferenceValues)
{
    // With no bytes to mix in, the result is the algorithm's starting value, the 64-bit offset
    // basis.
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325u);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cu);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8u);
}

TEST(PageDigest, ChangesWithEachPartOfWhatIsRead)
{
    PageSnippet snippet;
    snippet.Titles = {"Toys"};
    snippet.Descriptions = {"Made by hand"};
    const std::uint64_t digest = PageDigest(snippet, "Oak trains");
    // The same input has to give the same digest, or an unchanged page would look changed.
    EXPECT_EQ(PageDigest(snippet, "Oak trains"), digest);
    EXPECT_NE(PageDigest(snippet, "Oak trains!"), digest);
    // Copied from the baseline, so the title is the only difference and the digest must react to
    // it alone.
    PageSnippet retitled = snippet;
    retitled.Titles = {"Wooden toys"};
    EXPECT_NE(PageDigest(retitled, "Oak trains"), digest);
    PageSnippet described = snippet;
    described.Descriptions = {"Made by hand in Devon"};
    EXPECT_NE(PageDigest(described, "Oak trains"), digest);
    // Text that moves from the title to the description is a change.
    PageSnippet moved;
    // Read in a row, the strings are the same as the baseline's: "Toys", "Made by hand", "Oak
    // trains". Only the border between titles and descriptions has moved, so a digest of the bare
    // texts joined together would be equal and fail here.
    moved.Descriptions = {"Toys", "Made by hand"};
    EXPECT_NE(PageDigest(moved, "Oak trains"), digest);
}

} // namespace
