// The diff that --check shows, against what `diff -u` writes for the same
// texts.
#include "compose/unifieddiff.h"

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

TEST(UnifiedDiff, AnEmptyTextCountsFromLineZero)
{
    EXPECT_EQ(UnifiedDiff("n.html", "", "x\n"), "--- a/n.html\n+++ b/n.html\n@@ -0,0 +1 @@\n+x\n");
}

} // namespace
