// The diff that check shows, against what `diff -u` writes for the same
// texts.
#include "compose/html/unifieddiff.h"

#include <gtest/gtest.h>

namespace {

TEST(UnifiedDiff, EqualTextsGiveNothing)
{
    EXPECT_EQ(UnifiedDiff("a.html", "x\ny\n", "x\ny\n"), "");
}

TEST(UnifiedDiff, ChangesFarApartGetAHunkEachAndAMissingLastLineEndIsNoted)
{
    const std::string before = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\nl11\nl12\nl13\nl14\nl15\n";
    const std::string after = "l1\nL2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\nl11\nl12\nl13\nl15\nl16";
    EXPECT_EQ(UnifiedDiff("sub/a.html", before, after),
              "--- a/sub/a.html\n"
              "+++ b/sub/a.html\n"
              "@@ -1,5 +1,5 @@\n"
              " l1\n"
              "-l2\n"
              "+L2\n"
              " l3\n"
              " l4\n"
              " l5\n"
              "@@ -11,5 +11,5 @@\n"
              " l11\n"
              " l12\n"
              " l13\n"
              "-l14\n"
              " l15\n"
              "+l16\n"
              "\\ No newline at end of file\n");
}

TEST(UnifiedDiff, ChangesCloseTogetherShareAHunkAndLineEndsCount)
{
    EXPECT_EQ(UnifiedDiff("p.html", "a\r\nb\nc\nd\n", "a\nb\nc\nD\n"),
              "--- a/p.html\n"
              "+++ b/p.html\n"
              "@@ -1,4 +1,4 @@\n"
              "-a\r\n"
              "+a\n"
              " b\n"
              " c\n"
              "-d\n"
              "+D\n");
}

// Six unchanged lines between two changes: their contexts meet, and
// `diff -u` writes one hunk; seven: two. (Both texts as `diff -u` wrote them.)
TEST(UnifiedDiff, ChangesTwiceTheContextApartShareAHunkAndOneLineMoreSplitsIt)
{
    EXPECT_EQ(UnifiedDiff("p.html", "x\ns0\ns1\ns2\ns3\ns4\ns5\ny\n", "X\ns0\ns1\ns2\ns3\ns4\ns5\nY\n"),
              "--- a/p.html\n"
              "+++ b/p.html\n"
              "@@ -1,8 +1,8 @@\n"
              "-x\n"
              "+X\n"
              " s0\n"
              " s1\n"
              " s2\n"
              " s3\n"
              " s4\n"
              " s5\n"
              "-y\n"
              "+Y\n");
    EXPECT_EQ(UnifiedDiff("p.html", "x\ns0\ns1\ns2\ns3\ns4\ns5\ns6\ny\n", "X\ns0\ns1\ns2\ns3\ns4\ns5\ns6\nY\n"),
              "--- a/p.html\n"
              "+++ b/p.html\n"
              "@@ -1,4 +1,4 @@\n"
              "-x\n"
              "+X\n"
              " s0\n"
              " s1\n"
              " s2\n"
              "@@ -6,4 +6,4 @@\n"
              " s4\n"
              " s5\n"
              " s6\n"
              "-y\n"
              "+Y\n");
}

// The header names as `git diff` writes them, so that patch reads back any
// name and a line break in one cannot pass for a line of a hunk.
struct HeaderCase {
    const char* Name;
    const char* File;
    const char* Header; // the two header lines
};

class HeaderNames : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderNames, AreQuotedAsGitQuotesThem)
{
    const std::string diff = UnifiedDiff(GetParam().File, "a\n", "b\n");
    EXPECT_EQ(diff.substr(0, diff.find("@@")), GetParam().Header);
}

INSTANTIATE_TEST_SUITE_P(
    UnifiedDiff, HeaderNames,
    testing::Values(
        HeaderCase{"plain", "sub/a-b_c.html", "--- a/sub/a-b_c.html\n+++ b/sub/a-b_c.html\n"},
        HeaderCase{"blank", "a b.html", "--- a/a b.html\t\n+++ b/a b.html\t\n"},
        HeaderCase{"tab", "t\tn.html", "--- \"a/t\\tn.html\"\n+++ \"b/t\\tn.html\"\n"},
        HeaderCase{"line_break", "l\n+x.html", "--- \"a/l\\n+x.html\"\n+++ \"b/l\\n+x.html\"\n"},
        HeaderCase{"carriage_return_and_bell", "r\r\a.html", "--- \"a/r\\r\\a.html\"\n+++ \"b/r\\r\\a.html\"\n"},
        HeaderCase{"quote_and_backslash", "q\"\\.html", "--- \"a/q\\\"\\\\.html\"\n+++ \"b/q\\\"\\\\.html\"\n"},
        HeaderCase{"escape_and_delete", "e\x1b\x7f.html", "--- \"a/e\\033\\177.html\"\n+++ \"b/e\\033\\177.html\"\n"},
        HeaderCase{"utf8_and_blank", "\xc3\xa9 q.html",
                   "--- \"a/\\303\\251 q.html\"\t\n+++ \"b/\\303\\251 q.html\"\t\n"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.Name); });

TEST(UnifiedDiff, AnEmptyTextCountsFromLineZero)
{
    EXPECT_EQ(UnifiedDiff("n.html", "", "x\n"), "--- a/n.html\n+++ b/n.html\n@@ -0,0 +1 @@\n+x\n");
}

} // namespace

// Lines ended by CR alone are shown one a line, each CR kept; as patch reads
// them, the whole text is one line. A text with an LF anywhere is split at
// LF alone either way.
TEST(UnifiedDiff, LinesEndedByCrAloneAreShownOrOneLineAsPatchReadsThem)
{
    const std::string before = "<html>\r<title>Old</title>\r</html>\r";
    const std::string after = "<html>\r<title>New</title>\r</html>\r";
    EXPECT_EQ(UnifiedDiff("cr.html", before, after),
              "--- a/cr.html\n+++ b/cr.html\n@@ -1,3 +1,3 @@\n"
              " <html>\r\n-<title>Old</title>\r\n+<title>New</title>\r\n </html>\r\n");
    EXPECT_EQ(UnifiedDiff("cr.html", before, after, CrLines::AsPatchReads),
              "--- a/cr.html\n+++ b/cr.html\n@@ -1 +1 @@\n-" + before + "\n\\ No newline at end of file\n+" + after
                  + "\n\\ No newline at end of file\n");
    EXPECT_EQ(UnifiedDiff("m.html", "a\rb\n", "a\rc\n"), "--- a/m.html\n+++ b/m.html\n@@ -1 +1 @@\n-a\rb\n+a\rc\n");
    EXPECT_TRUE(LinesEndWithCrAlone(before));
    EXPECT_FALSE(LinesEndWithCrAlone("a\rb\n"));
    EXPECT_FALSE(LinesEndWithCrAlone("ab"));
}
