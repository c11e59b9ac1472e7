// The dates file as its header describes it, read back as written and
// refused when it is something else; the run's date from SOURCE_DATE_EPOCH.
#include "compose/messages/quoting.h"
#include "compose/sitefile/weburl.h"
#include "compose/sitemap/rundate.h"
#include "compose/sitemap/sitemapdates.h"
#include "compose/testsupport/casename.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests the file that keeps a digest and a date for each page, and the helpers that supply its
// keys and dates. This text is the shared reference: the writer has to produce it exactly and the
// reader has to recover the same entries from it, so a change of format shows in both tests. A
// table of broken files then checks that each is refused with a message that names the trouble.
// The rest covers PageKey, IsDate and RunDate, where a date comes from SOURCE_DATE_EPOCH or from
// the current time.
const std::string TwoPages =
    "{\n"
    "  \"pages\": {\n"
    "    \"docs/index.html\": {\"digest\": \"9f1c0e3a5b7d2468\", \"lastmod\": \"2024-05-02\"},\n"
    "    \"index.html\": {\"digest\": \"0000000000000001\", \"lastmod\": \"2024-04-30\"}\n"
    "  }\n"
    "}\n";

TEST(PageDates, AreWrittenOnePageALine)
{
    PageDatesWriter dates;
    dates.add("docs/index.html", {0x9f1c0e3a5b7d2468, "2024-05-02"});
    // The digest 1 has to come out as sixteen digits, 0000000000000001, because the reader refuses
    // shorter ones.
    dates.add("index.html", {1, "2024-04-30"});
    // finish() is called on a writer that is given up, so nothing may be added to it afterwards.
    EXPECT_EQ(std::move(dates).finish(), TwoPages);
    EXPECT_EQ(PageDatesWriter().finish(), "{\n  \"pages\": {}\n}\n");
}

TEST(PageDates, AreReadAsWritten)
{
    const PageDates dates = ReadPageDates(TwoPages);
    // An ASSERT, so that a wrong count ends the test here instead of letting at() throw below.
    ASSERT_EQ(dates.size(), 2u);
    // The parentheses around PageDate are needed: braces do not shield commas from the
    // preprocessor, which would read the comma as one between macro arguments.
    EXPECT_EQ(dates.at("docs/index.html"), (PageDate{0x9f1c0e3a5b7d2468, "2024-05-02"}));
    EXPECT_EQ(dates.at("index.html"), (PageDate{1, "2024-04-30"}));
    EXPECT_TRUE(ReadPageDates("{\"pages\": {}}").empty());
    // Any JSON spacing, keys in any order.
    EXPECT_EQ(ReadPageDates("{\"pages\":{\"a.html\":{\"lastmod\":\"2024-01-01\",\"digest\":\"00000000000000ff\"}}}")
                  .at("a.html"),
              (PageDate{0xff, "2024-01-01"}));
}

struct BadDatesCase {
    const char* What;
    std::string Text;
    std::string Message; // a part of it
};

void PrintTo(const BadDatesCase& test, std::ostream* out)
{
    *out << test.What;
}

class BadDates : public testing::TestWithParam<BadDatesCase> {};

TEST_P(BadDates, AreRefusedSayingWhy)
{
    // Caught by hand because the message matters as well as the type. An exception of another type
    // is not caught here, and GoogleTest reports it as a failure.
    try {
        ReadPageDates(GetParam().Text);
        // Reached only if the text was accepted. FAIL returns from the test and throws nothing by
        // default, so the handler below does not see it.
        FAIL() << "read";
    } catch (const InputError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().Message), std::string::npos) << error.what();
    }
}

// A repeated page is refused even when both entries agree, so the reader has to notice the second
// key itself. "2024-13-01" has the right shape, so the month's range is checked too. The NUL row
// gives its length, 13 characters and the NUL; without it the string would end before the NUL and
// be a valid file.
INSTANTIATE_TEST_SUITE_P(
    Files, BadDates,
    testing::Values(
        BadDatesCase{"empty", "", "parse error"}, BadDatesCase{"not JSON", "pages: none", "parse error"},
        BadDatesCase{"an array", "[]", "an array, not an object"},
        // The site's own file, named by mistake.
        BadDatesCase{"a site's JSON", "{\"defaults\": {}, \"pages\": []}", "\"defaults\""},
        BadDatesCase{"pages as a site's array", "{\"pages\": [{\"file\": \"index.html\"}]}",
                     "\"pages\" is an array, not an object"},
        BadDatesCase{"no pages", "{}", "no \"pages\""},
        BadDatesCase{"pages twice", "{\"pages\": {}, \"pages\": {}}", "twice"},
        BadDatesCase{"a page twice",
                     "{\"pages\": {\"a.html\": {\"digest\": \"0000000000000001\", \"lastmod\": \"2024-01-01\"}, "
                     "\"a.html\": {\"digest\": \"0000000000000001\", \"lastmod\": \"2024-01-01\"}}}",
                     "\"a.html\" is given twice"},
        BadDatesCase{"a page that is no object", "{\"pages\": {\"a.html\": \"2024-01-01\"}}",
                     "page \"a.html\" is a string, not an object"},
        BadDatesCase{"no digest", "{\"pages\": {\"a.html\": {\"lastmod\": \"2024-01-01\"}}}", "no \"digest\""},
        BadDatesCase{"no date", "{\"pages\": {\"a.html\": {\"digest\": \"0000000000000001\"}}}", "no \"lastmod\""},
        BadDatesCase{"a short digest", "{\"pages\": {\"a.html\": {\"digest\": \"abc\", \"lastmod\": \"2024-01-01\"}}}",
                     "16 lower-case hex digits"},
        BadDatesCase{"a digest in capitals",
                     "{\"pages\": {\"a.html\": {\"digest\": \"000000000000000A\", \"lastmod\": \"2024-01-01\"}}}",
                     "16 lower-case hex digits"},
        BadDatesCase{"a digest as a number", "{\"pages\": {\"a.html\": {\"digest\": 1, \"lastmod\": \"2024-01-01\"}}}",
                     "\"digest\" is a number, not a string"},
        BadDatesCase{"a date of another form",
                     "{\"pages\": {\"a.html\": {\"digest\": \"0000000000000001\", \"lastmod\": \"1 May 2024\"}}}",
                     "not a date"},
        BadDatesCase{"a thirteenth month",
                     "{\"pages\": {\"a.html\": {\"digest\": \"0000000000000001\", \"lastmod\": \"2024-13-01\"}}}",
                     "not a date"},
        BadDatesCase{"another key in a page",
                     "{\"pages\": {\"a.html\": {\"digest\": \"0000000000000001\", \"lastmod\": \"2024-01-01\", "
                     "\"priority\": \"1\"}}}",
                     "\"priority\""},
        BadDatesCase{"another key in the file", "{\"pages\": {}, \"version\": 2}", "\"version\""},
        BadDatesCase{"bytes after it", "{\"pages\": {}} {}", "parse error"},
        BadDatesCase{"a NUL", std::string("{\"pages\": {}}\0", 14), "NUL"}),
    CaseNameFromWhat{});

TEST(PageKey, IsThePathAsItsUrlWritesIt)
{
    EXPECT_EQ(PageKey("index.html"), "index.html");
    EXPECT_EQ(PageKey("docs/index.html"), "docs/index.html");
    // The two bytes of the é become %C3%A9 and each space %20, while "&" may stand in a path as it
    // is.
    EXPECT_EQ(PageKey("shop/caf\xC3\xA9 & tea.html"), "shop/caf%C3%A9%20&%20tea.html");
    // A "%" in a file name is itself encoded, so it cannot be taken for the start of an escape.
    EXPECT_EQ(PageKey("50%.html"), "50%25.html");
    // Whichever names stand for their folder, the key names the file.
    EXPECT_EQ(PageKey("docs/index.htm"), "docs/index.htm");
    EXPECT_EQ(PageKey("docs/index.xhtml"), "docs/index.xhtml");
}

TEST(IsDate, TakesYearMonthDay)
{
    EXPECT_TRUE(IsDate("2024-05-01"));
    EXPECT_TRUE(IsDate("1970-12-31"));
    EXPECT_FALSE(IsDate("2024-5-1"));
    // Right in shape but out of range, as is day 32 below: the digits alone do not make a date.
    EXPECT_FALSE(IsDate("2024-00-10"));
    EXPECT_FALSE(IsDate("2024-01-32"));
    EXPECT_FALSE(IsDate("2024/01/01"));
    EXPECT_FALSE(IsDate("2024-01-01T00:00"));
}

struct EpochCase {
    const char* Value;
    const char* Day;
};

// The second argument is the current time; 0 there would give 1970-01-01, so the later days can
// only come from the value. 86399 is the first day's last second and 86400 the next day's first.
// 1700000000 is 19675 whole days and 80000 seconds, and the rest is dropped. 253402300799 is the
// last second that has a four-digit year. Leading zeros are allowed.
TEST(RunDate, IsTheDayOfSourceDateEpochInUtc)
{
    // 1700000000 is 2023-11-14T22:13:20Z; 951782400 is 2000-02-29T00:00:00Z.
    for (const EpochCase& test :
         {EpochCase{"0", "1970-01-01"}, EpochCase{"86399", "1970-01-01"}, EpochCase{"86400", "1970-01-02"},
          EpochCase{"1700000000", "2023-11-14"}, EpochCase{"951782400", "2000-02-29"},
          EpochCase{"0001700000000", "2023-11-14"}, EpochCase{"253402300799", "9999-12-31"}})
        EXPECT_EQ(RunDate(test.Value, 0), test.Day) << test.Value;
}

TEST(RunDate, IsTodayWithoutSourceDateEpoch)
{
    // A null pointer stands for a variable that is not set, and the day is then that of the second
    // argument.
    EXPECT_EQ(RunDate(nullptr, 1700000000), "2023-11-14");
    // One second before midnight, so still the day before the leap day.
    EXPECT_EQ(RunDate(nullptr, 951782400 - 1), "2000-02-28");
}

TEST(RunDate, RefusesASourceDateEpochThatIsNoNumberOfSeconds)
{
    // 253402300800 is one second past the year 9999, whose successor would not fit YYYY-MM-DD, and
    // the last value is too large for 64 bits. Blanks at either end are refused, not trimmed.
    for (const char* value : {"", "-1", "1.5", " 1700000000", "1700000000 ", "1e9", "0x10", "today", "253402300800",
                              "99999999999999999999999999"}) {
        try {
            // The current time given is a valid one, so code that fell back to it for a bad value
            // would return normally and be caught by the next line.
            RunDate(value, 1700000000);
            // ADD_FAILURE lets the loop go on, so one run reports every value that was wrongly
            // taken; FAIL would stop at the first.
            ADD_FAILURE() << "took " << Quoted(value);
        } catch (const InputError& error) {
            // The message has to name the variable, so that a user can tell which setting to
            // correct.
            EXPECT_NE(std::string(error.what()).find("SOURCE_DATE_EPOCH"), std::string::npos) << error.what();
        }
    }
}

} // namespace
