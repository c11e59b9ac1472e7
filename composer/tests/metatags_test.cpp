#include "composer/metatags.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

void PrintTo(MetaTagWarning warning, std::ostream* os)
{
    switch (warning) {
    case MetaTagWarning::NoDataEntered:
        *os << "NoDataEntered";
        return;
    case MetaTagWarning::RedirectUrlMissing:
        *os << "RedirectUrlMissing";
        return;
    case MetaTagWarning::RedirectSecondsInvalid:
        *os << "RedirectSecondsInvalid";
        return;
    }
    *os << "MetaTagWarning(" << static_cast<int>(warning) << ")";
}

namespace {

using Warnings = std::vector<MetaTagWarning>;
constexpr auto NoDataEntered = MetaTagWarning::NoDataEntered;
constexpr auto RedirectUrlMissing = MetaTagWarning::RedirectUrlMissing;
constexpr auto RedirectSecondsInvalid = MetaTagWarning::RedirectSecondsInvalid;

template <typename Change>
MetaTagInput With(MetaTagInput input, Change change)
{
    change(input);
    return input;
}

// What the window hands over when the user has typed nothing: the redirect
// panel is off and its boxes hold their initial texts.
MetaTagInput Untouched()
{
    MetaTagInput input;
    input.RedirectUrl = "http://";
    input.RedirectSeconds = "0";
    return input;
}

MetaTagInput TitleAndJavaRedirect(const std::string& seconds)
{
    return With(Untouched(), [&](MetaTagInput& in) {
        in.Title = "T";
        in.RedirectUrlEnabled = true;
        in.JavaSelected = true;
        in.RedirectUrl = "next.html";
        in.RedirectSeconds = seconds;
    });
}

MetaTagInput FullBlock()
{
    MetaTagInput input;
    input.Title = "Home";
    input.Description = "Our shop";
    input.Keywords = "shop, toys";
    input.RevisitChecked = true;
    input.Revisit = "15 days";
    input.RobotsChecked = true;
    input.Robots = "INDEX,FOLLOW";
    input.AuthorChecked = true;
    input.Author = "Web Team";
    // Unticked tags whose boxes hold text must not show up.
    input.Classification = "Business";
    input.Rating = "General";
    input.ReplyTo = "me@example.com";
    input.Copyright = "2024 Example";
    input.RedirectUrlEnabled = true;
    input.JavaSelected = true;
    input.RedirectUrl = "next.html";
    input.RedirectSeconds = "5";
    return input;
}

struct ComposeCase {
    std::string Name;
    MetaTagInput Input;
    std::string Text;
    Warnings ExpectedWarnings;
};

void PrintTo(const ComposeCase& c, std::ostream* os)
{
    *os << c.Name;
}

const std::vector<ComposeCase> ComposeCases = {
    {"FullBlock",
     FullBlock(),
     "<head>\r\n"
     "<title>Home</title>\r\n"
     "<meta name=\"revisit-after\" content=\"15 days\">\r\n"
     "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n"
     "<meta name=\"description\" content=\"Our shop\">\r\n"
     "<meta name=\"keywords\" content=\"shop, toys\">\r\n"
     "<meta name=\"author\" content=\"Web Team\">\r\n"
     "<script language=\"javascript\">\r\n"
     "setTimeout(\"location.href=('next.html')\", \"5000\");\r\n"
     "</script>\r\n"
     "</head>",
     {}},
    {"FullBlockWithMetaRefreshInsteadOfJava",
     With(FullBlock(),
          [](MetaTagInput& in) {
              in.JavaSelected = false;
              in.MetaSelected = true;
          }),
     "<head>\r\n"
     "<title>Home</title>\r\n"
     "<meta HTTP-EQUIV=\"REFRESH\" content=\"5; URL=next.html\">\r\n"
     "<meta name=\"revisit-after\" content=\"15 days\">\r\n"
     "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n"
     "<meta name=\"description\" content=\"Our shop\">\r\n"
     "<meta name=\"keywords\" content=\"shop, toys\">\r\n"
     "<meta name=\"author\" content=\"Web Team\">\r\n"
     "</head>",
     {}},
    {"RoadOfOneRequest",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Title = "Home";
              in.RobotsChecked = true;
              in.Robots = "INDEX,FOLLOW";
          }),
     "<head>\r\n<title>Home</title>\r\n<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n</head>",
     {}},

    // Nothing entered in its variants.
    {"NothingEnteredPanelOff", Untouched(), "", {NoDataEntered}},
    {"NothingEnteredScriptStandsAlone",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.RedirectUrlEnabled = true;
              in.JavaSelected = true;
              in.RedirectUrl = "next.html";
              in.RedirectSeconds = "2.5";
          }),
     "<script language=\"javascript\">\r\n"
     "setTimeout(\"location.href=('next.html')\", \"2500\");\r\n"
     "</script>\r\n",
     {NoDataEntered}},
    {"NothingEnteredRefreshStandsAlone",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.RedirectUrlEnabled = true;
              in.MetaSelected = true;
              in.RedirectUrl = "next.html";
              in.RedirectSeconds = "2.5";
          }),
     "<meta HTTP-EQUIV=\"REFRESH\" content=\"2.5; URL=next.html\">\r\n",
     {NoDataEntered}},
    {"NothingEnteredWithDefaultUrl",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.RedirectUrlEnabled = true;
              in.JavaSelected = true;
          }),
     "",
     {NoDataEntered, RedirectUrlMissing}},
    {"NothingEnteredIgnoresUntickedTagTexts",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Author = "Web Team";
              in.Robots = "INDEX,FOLLOW";
              in.Revisit = "15 days";
              in.Classification = "Business";
              in.Rating = "General";
              in.ReplyTo = "me@example.com";
              in.Copyright = "2024 Example";
          }),
     "",
     {NoDataEntered}},

    // The default URL.
    {"TitleWithDefaultUrl",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Title = "T";
              in.RedirectUrlEnabled = true;
              in.MetaSelected = true;
          }),
     "<head>\r\n<title>T</title>\r\n</head>",
     {RedirectUrlMissing}},
    {"DefaultUrlDropsBothFragments",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Title = "T";
              in.RedirectUrlEnabled = true;
              in.JavaSelected = true;
              in.MetaSelected = true;
          }),
     "<head>\r\n<title>T</title>\r\n</head>",
     {RedirectUrlMissing}},
    {"DefaultUrlTextWithPanelOffKeepsScript",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Title = "T";
              in.JavaSelected = true;
              in.RedirectSeconds = "1";
          }),
     "<head>\r\n<title>T</title>\r\n"
     "<script language=\"javascript\">\r\n"
     "setTimeout(\"location.href=('http://')\", \"1000\");\r\n"
     "</script>\r\n"
     "</head>",
     {}},
    {"DefaultUrlTextWithPanelOffKeepsRefresh",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Title = "T";
              in.MetaSelected = true;
          }),
     "<head>\r\n<title>T</title>\r\n<meta HTTP-EQUIV=\"REFRESH\" content=\"0; URL=http://\">\r\n</head>",
     {}},
    {"UppercaseUrlIsNotTheDefault",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Title = "T";
              in.RedirectUrlEnabled = true;
              in.JavaSelected = true;
              in.RedirectUrl = "HTTP://";
          }),
     "<head>\r\n<title>T</title>\r\n"
     "<script language=\"javascript\">\r\n"
     "setTimeout(\"location.href=('HTTP://')\", \"0\");\r\n"
     "</script>\r\n"
     "</head>",
     {}},
    {"UrlWithTrailingBlankIsNotTheDefault",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Title = "T";
              in.RedirectUrlEnabled = true;
              in.MetaSelected = true;
              in.RedirectUrl = "http:// ";
          }),
     "<head>\r\n<title>T</title>\r\n<meta HTTP-EQUIV=\"REFRESH\" content=\"0; URL=http:// \">\r\n</head>",
     {}},

    // What counts as entered.
    {"DescriptionAlone",
     With(Untouched(), [](MetaTagInput& in) { in.Description = "Our shop"; }),
     "<head>\r\n<meta name=\"description\" content=\"Our shop\">\r\n</head>",
     {}},
    {"KeywordsAlone",
     With(Untouched(), [](MetaTagInput& in) { in.Keywords = "shop, toys"; }),
     "<head>\r\n<meta name=\"keywords\" content=\"shop, toys\">\r\n</head>",
     {}},
    {"BlankTitleCountsAsEntered",
     With(Untouched(), [](MetaTagInput& in) { in.Title = " "; }),
     "<head>\r\n<title> </title>\r\n</head>",
     {}},
    {"BlankDescriptionCountsAsEntered",
     With(Untouched(), [](MetaTagInput& in) { in.Description = "  "; }),
     "<head>\r\n<meta name=\"description\" content=\"  \">\r\n</head>",
     {}},
    {"RevisitTickedWithEmptyValue",
     With(Untouched(), [](MetaTagInput& in) { in.RevisitChecked = true; }),
     "<head>\r\n<meta name=\"revisit-after\" content=\"\">\r\n</head>",
     {}},
    {"RobotsTickedWithEmptyValue",
     With(Untouched(), [](MetaTagInput& in) { in.RobotsChecked = true; }),
     "<head>\r\n<meta name=\"robots\" content=\"\">\r\n</head>",
     {}},
    {"ClassificationTickedWithEmptyValue",
     With(Untouched(), [](MetaTagInput& in) { in.ClassChecked = true; }),
     "<head>\r\n<meta name=\"classification\" content=\"\">\r\n</head>",
     {}},
    {"RatingTickedWithEmptyValue",
     With(Untouched(), [](MetaTagInput& in) { in.RatingChecked = true; }),
     "<head>\r\n<meta name=\"rating\" content=\"\">\r\n</head>",
     {}},
    {"AuthorTickedWithEmptyValue",
     With(Untouched(), [](MetaTagInput& in) { in.AuthorChecked = true; }),
     "<head>\r\n<meta name=\"author\" content=\"\">\r\n</head>",
     {}},
    {"ReplyToTickedWithEmptyValue",
     With(Untouched(), [](MetaTagInput& in) { in.ReplyToChecked = true; }),
     "<head>\r\n<meta name=\"reply-to\" content=\"\">\r\n</head>",
     {}},
    {"CopyrightTickedWithEmptyValue",
     With(Untouched(), [](MetaTagInput& in) { in.CopyrightChecked = true; }),
     "<head>\r\n<meta name=\"copyright\" content=\"\">\r\n</head>",
     {}},

    // Values go out exactly as typed.
    {"UntouchedInitialTextsGoOutUnchanged",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.AuthorChecked = true;
              in.Author = "Enter Author's  Name";
              in.RevisitChecked = true;
              in.Revisit = "15 days";
              in.ClassChecked = true;
              in.Classification = "Select Site Classification";
          }),
     "<head>\r\n"
     "<meta name=\"revisit-after\" content=\"15 days\">\r\n"
     "<meta name=\"classification\" content=\"Select Site Classification\">\r\n"
     "<meta name=\"author\" content=\"Enter Author's  Name\">\r\n"
     "</head>",
     {}},
    {"NoEscapingOrTrimming",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Title = "a \"b\" <c>";
              in.Keywords = " R&D, 'x' ";
              in.CopyrightChecked = true;
              in.Copyright = "\"><script>";
          }),
     "<head>\r\n"
     "<title>a \"b\" <c></title>\r\n"
     "<meta name=\"keywords\" content=\" R&D, 'x' \">\r\n"
     "<meta name=\"copyright\" content=\"\"><script>\">\r\n"
     "</head>",
     {}},
    {"LineBreaksInValuesStayAsTheyAre",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Description = "Our\r\nshop";
              in.Keywords = "shop,\ntoys";
          }),
     "<head>\r\n"
     "<meta name=\"description\" content=\"Our\r\nshop\">\r\n"
     "<meta name=\"keywords\" content=\"shop,\ntoys\">\r\n"
     "</head>",
     {}},
    {"Utf8TextsPassThrough",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Title = "Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC";
              in.AuthorChecked = true;
              in.Author = "\xE5\xB1\xB1\xE7\x94\xB0";
          }),
     "<head>\r\n"
     "<title>Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC</title>\r\n"
     "<meta name=\"author\" content=\"\xE5\xB1\xB1\xE7\x94\xB0\">\r\n"
     "</head>",
     {}},

    // Seconds: as typed in the refresh tag, in milliseconds in the script.
    {"RefreshCarriesSecondsAsTyped",
     With(TitleAndJavaRedirect("3.50"),
          [](MetaTagInput& in) {
              in.JavaSelected = false;
              in.MetaSelected = true;
          }),
     "<head>\r\n<title>T</title>\r\n<meta HTTP-EQUIV=\"REFRESH\" content=\"3.50; URL=next.html\">\r\n</head>",
     {}},
    {"RefreshKeepsBlanksAndSignAsTyped",
     With(TitleAndJavaRedirect(" +2.5 "),
          [](MetaTagInput& in) {
              in.JavaSelected = false;
              in.MetaSelected = true;
          }),
     "<head>\r\n<title>T</title>\r\n<meta HTTP-EQUIV=\"REFRESH\" content=\" +2.5 ; URL=next.html\">\r\n</head>",
     {}},
    {"ScriptCarriesMilliseconds",
     TitleAndJavaRedirect("3.50"),
     "<head>\r\n<title>T</title>\r\n"
     "<script language=\"javascript\">\r\n"
     "setTimeout(\"location.href=('next.html')\", \"3500\");\r\n"
     "</script>\r\n"
     "</head>",
     {}},
    {"BothOptionsSet",
     With(TitleAndJavaRedirect("5"),
          [](MetaTagInput& in) {
              in.MetaSelected = true;
              in.Description = "Our shop";
          }),
     "<head>\r\n"
     "<title>T</title>\r\n"
     "<meta HTTP-EQUIV=\"REFRESH\" content=\"5; URL=next.html\">\r\n"
     "<meta name=\"description\" content=\"Our shop\">\r\n"
     "<script language=\"javascript\">\r\n"
     "setTimeout(\"location.href=('next.html')\", \"5000\");\r\n"
     "</script>\r\n"
     "</head>",
     {}},
    // Fields filled in the reverse of their output order still come out in
    // the fixed order.
    {"EverythingOnComesOutInFixedOrder",
     With(MetaTagInput{},
          [](MetaTagInput& in) {
              in.JavaSelected = true;
              in.MetaSelected = true;
              in.RedirectUrlEnabled = true;
              in.RedirectSeconds = "1.5";
              in.RedirectUrl = "a.html";
              in.CopyrightChecked = true;
              in.Copyright = "c9";
              in.ReplyToChecked = true;
              in.ReplyTo = "r8";
              in.AuthorChecked = true;
              in.Author = "a7";
              in.RatingChecked = true;
              in.Rating = "r6";
              in.ClassChecked = true;
              in.Classification = "c5";
              in.Keywords = "k4";
              in.Description = "d3";
              in.RobotsChecked = true;
              in.Robots = "r2";
              in.RevisitChecked = true;
              in.Revisit = "r1";
              in.Title = "t0";
          }),
     "<head>\r\n"
     "<title>t0</title>\r\n"
     "<meta HTTP-EQUIV=\"REFRESH\" content=\"1.5; URL=a.html\">\r\n"
     "<meta name=\"revisit-after\" content=\"r1\">\r\n"
     "<meta name=\"robots\" content=\"r2\">\r\n"
     "<meta name=\"description\" content=\"d3\">\r\n"
     "<meta name=\"keywords\" content=\"k4\">\r\n"
     "<meta name=\"classification\" content=\"c5\">\r\n"
     "<meta name=\"rating\" content=\"r6\">\r\n"
     "<meta name=\"author\" content=\"a7\">\r\n"
     "<meta name=\"reply-to\" content=\"r8\">\r\n"
     "<meta name=\"copyright\" content=\"c9\">\r\n"
     "<script language=\"javascript\">\r\n"
     "setTimeout(\"location.href=('a.html')\", \"1500\");\r\n"
     "</script>\r\n"
     "</head>",
     {}},

    // Unreadable seconds.
    {"UnreadableSecondsDropScript",
     TitleAndJavaRedirect("soon"),
     "<head>\r\n<title>T</title>\r\n</head>",
     {RedirectSecondsInvalid}},
    {"UnreadableSecondsDropRefresh",
     With(TitleAndJavaRedirect("soon"),
          [](MetaTagInput& in) {
              in.JavaSelected = false;
              in.MetaSelected = true;
          }),
     "<head>\r\n<title>T</title>\r\n</head>",
     {RedirectSecondsInvalid}},
    {"UnreadableSecondsDropBothFragments",
     With(TitleAndJavaRedirect(""), [](MetaTagInput& in) { in.MetaSelected = true; }),
     "<head>\r\n<title>T</title>\r\n</head>",
     {RedirectSecondsInvalid}},
    {"UnreadableSecondsLeaveTheRestOfTheBlock",
     With(FullBlock(), [](MetaTagInput& in) { in.RedirectSeconds = "5s"; }),
     "<head>\r\n"
     "<title>Home</title>\r\n"
     "<meta name=\"revisit-after\" content=\"15 days\">\r\n"
     "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n"
     "<meta name=\"description\" content=\"Our shop\">\r\n"
     "<meta name=\"keywords\" content=\"shop, toys\">\r\n"
     "<meta name=\"author\" content=\"Web Team\">\r\n"
     "</head>",
     {RedirectSecondsInvalid}},
    {"UnreadableSecondsAfterNothingEntered",
     With(TitleAndJavaRedirect("abc"), [](MetaTagInput& in) { in.Title.clear(); }),
     "",
     {NoDataEntered, RedirectSecondsInvalid}},
    {"UnreadableSecondsWithoutOptionRaiseNothing",
     With(Untouched(),
          [](MetaTagInput& in) {
              in.Title = "T";
              in.RedirectSeconds = "abc";
          }),
     "<head>\r\n<title>T</title>\r\n</head>",
     {}},
    {"UnreadableSecondsWithPanelOnButNoOptionRaiseNothing",
     With(TitleAndJavaRedirect("1e3"), [](MetaTagInput& in) { in.JavaSelected = false; }),
     "<head>\r\n<title>T</title>\r\n</head>",
     {}},
    {"UnreadableSecondsWithDefaultUrlRaiseOnlyTheUrlWarning",
     With(TitleAndJavaRedirect("-"),
          [](MetaTagInput& in) {
              in.MetaSelected = true;
              in.RedirectUrl = "http://";
          }),
     "<head>\r\n<title>T</title>\r\n</head>",
     {RedirectUrlMissing}},
    {"UnreadableSecondsWithNothingEnteredAndPanelOffRaiseOnlyNoData",
     With(Untouched(), [](MetaTagInput& in) { in.RedirectSeconds = ""; }),
     "",
     {NoDataEntered}},
};

class ComposeMetaTagsCase : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeMetaTagsCase, ComposesTextAndWarnings)
{
    const ComposeCase& c = GetParam();
    const MetaTagResult result = ComposeMetaTags(c.Input);
    EXPECT_EQ(result.Text, c.Text);
    EXPECT_EQ(result.Warnings, c.ExpectedWarnings);
}

INSTANTIATE_TEST_SUITE_P(Examples, ComposeMetaTagsCase, ::testing::ValuesIn(ComposeCases),
                         [](const auto& info) { return info.param.Name; });

// The seconds box, read and written out as the milliseconds of the script.
// The frame around the milliseconds is the block for title "T" and a
// javascript redirect to next.html.
const std::string ScriptBlockBefore = "<head>\r\n"
                                      "<title>T</title>\r\n"
                                      "<script language=\"javascript\">\r\n"
                                      "setTimeout(\"location.href=('next.html')\", \"";
const std::string ScriptBlockAfter = "\");\r\n"
                                     "</script>\r\n"
                                     "</head>";

struct SecondsCase {
    std::string Name;
    std::string Seconds;
    std::string Milliseconds;
};

void PrintTo(const SecondsCase& c, std::ostream* os)
{
    *os << c.Name;
}

const std::vector<SecondsCase> ReadableSeconds = {
    {"Five", "5", "5000"},
    {"TwoAndAHalf", "2.5", "2500"},
    {"FractionOfAMillisecond", "0.0015", "1.5"},
    {"MinusOne", "-1", "-1000"},
    {"Zero", "0", "0"},
    {"TrailingZeroInFraction", "3.50", "3500"},
    {"NegativeFraction", "-0.0015", "-1.5"},
    {"LeadingZeros", "007", "7000"},
    {"TrailingPoint", "5.", "5000"},
    {"LeadingPoint", ".5", "500"},
    {"MinusLeadingPoint", "-.5", "-500"},
    {"PlusSign", "+5", "5000"},
    {"PlusLeadingPoint", "+.25", "250"},
    {"BlankBefore", " 5", "5000"},
    {"BlankAfter", "5 ", "5000"},
    {"BlanksAround", "   2.5   ", "2500"},
    {"TabsAround", "\t-1\t", "-1000"},
    {"BlanksAroundPlusSign", " +5 ", "5000"},
    {"ManyFractionDigits", "123.456789", "123456.789"},
    // Products that land just beside their decimal value.
    {"JustBelowWholeNumber", "1.005", "1005"},
    {"AnotherJustBelowWholeNumber", "4.35", "4350"},
    {"PointSeven", "0.7", "700"},
    {"PointOne", "0.1", "100"},
    {"NegativeJustBelowWholeNumber", "-1.005", "-1005"},
    // Negative zero.
    {"MinusZero", "-0", "0"},
    {"MinusZeroWithFraction", "-0.000", "0"},
    {"PlusZero", "+0", "0"},
    // Large products are written out in full, without exponent.
    {"ProductOfTenToTheFifteen", "1000000000000", "1000000000000000"},
    {"ProductRoundsUpToTenToTheFifteen", "999999999999.9999", "1000000000000000"},
    {"ProductWithFifteenDigits", "123456789012.345", "123456789012345"},
    {"MoreDigitsThanADoubleCarries", "12345678901234567890", "12345678901234600000000"},
    {"NegativeLargeProduct", "-12345678901234567890", "-12345678901234600000000"},
    {"ProductNearTheTopOfTheRange", "1" + std::string(305, '0'), "1" + std::string(308, '0')},
    // Small products are written out in full, without exponent.
    {"ProductOfTenToTheMinusFour", "0.0000001", "0.0001"},
    {"ProductBelowTenToTheMinusFour", "0.00000005", "0.00005"},
    {"NegativeSmallProduct", "-0.00000005", "-0.00005"},
    {"ProductOfTenToTheMinusEighteen", "0.000000000000000000001", "0.000000000000000001"},
    {"ProductOfTenToTheMinus297", "0." + std::string(299, '0') + "1", "0." + std::string(296, '0') + "1"},
    {"TooSmallForADoubleIsZero", "0." + std::string(400, '0') + "1", "0"},
    {"NegativeTooSmallForADoubleIsZero", "-0." + std::string(400, '0') + "1", "0"},
    // Long texts.
    {"FourHundredDigitsWithLeadingZeros", std::string(399, '0') + "5", "5000"},
    {"FourHundredFractionDigits", "0." + std::string(400, '3'), "333.333333333333"},
};

class ReadableSecondsCase : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(ReadableSecondsCase, ScriptCarriesMilliseconds)
{
    const SecondsCase& c = GetParam();
    const MetaTagResult result = ComposeMetaTags(TitleAndJavaRedirect(c.Seconds));
    EXPECT_EQ(result.Text, ScriptBlockBefore + c.Milliseconds + ScriptBlockAfter);
    EXPECT_EQ(result.Warnings, Warnings{});
}

INSTANTIATE_TEST_SUITE_P(Seconds, ReadableSecondsCase, ::testing::ValuesIn(ReadableSeconds),
                         [](const auto& info) { return info.param.Name; });

struct UnreadableSecondsText {
    std::string Name;
    std::string Seconds;
};

void PrintTo(const UnreadableSecondsText& c, std::ostream* os)
{
    *os << c.Name;
}

const std::vector<UnreadableSecondsText> UnreadableSeconds = {
    {"Empty", ""},
    {"BlanksOnly", "   "},
    {"Word", "five"},
    {"LetterAfterNumber", "5s"},
    {"LetterBeforeNumber", "s5"},
    {"LoneMinus", "-"},
    {"LonePlus", "+"},
    {"LonePoint", "."},
    {"MinusPoint", "-."},
    {"BlanksAroundLoneSign", " - "},
    {"Exponent", "1e3"},
    {"CapitalExponent", "1E3"},
    {"NegativeExponent", "1e-3"},
    {"DecimalComma", "1,5"},
    {"DigitGroupingComma", "1,000"},
    {"DigitGroupingBlank", "1 000"},
    {"TwoPoints", "1.2.3"},
    {"TwoSigns", "--5"},
    {"PlusMinus", "+-5"},
    {"MinusPlus", "-+5"},
    {"BlankAfterSign", "- 5"},
    {"Hexadecimal", "0x10"},
    {"Infinity", "inf"},
    {"NegativeInfinity", "-inf"},
    {"NotANumber", "nan"},
    {"FullWidthDigit", "\xEF\xBC\x95"},
    {"FourHundredNines", std::string(400, '9')},
    {"BeyondTheDoubleRange", "1" + std::string(309, '0')},
    {"ProductBeyondTheDoubleRange", "1" + std::string(306, '0')},
    {"NegativeProductBeyondTheDoubleRange", "-1" + std::string(306, '0')},
};

class UnreadableSecondsCase : public ::testing::TestWithParam<UnreadableSecondsText> {};

TEST_P(UnreadableSecondsCase, DropBothRedirectFragmentsWithWarning)
{
    MetaTagInput input = TitleAndJavaRedirect(GetParam().Seconds);
    input.MetaSelected = true;
    const MetaTagResult result = ComposeMetaTags(input);
    EXPECT_EQ(result.Text, "<head>\r\n<title>T</title>\r\n</head>");
    EXPECT_EQ(result.Warnings, Warnings{RedirectSecondsInvalid});
}

INSTANTIATE_TEST_SUITE_P(Seconds, UnreadableSecondsCase, ::testing::ValuesIn(UnreadableSeconds),
                         [](const auto& info) { return info.param.Name; });

struct WarningCase {
    MetaTagWarning Warning;
    std::string Message;
    std::string Title;
};

TEST(MetaTagWarningTexts, MessageAndTitleOfEachWarning)
{
    const std::vector<WarningCase> cases = {
        {NoDataEntered, "Please enter data for one or more meta tags.", "ERROR - DATA ENTRY NEEDED"},
        // An empty title stands for the application title.
        {RedirectUrlMissing, "Please enter a URL or Webpage for your redirect/refresh meta tag", ""},
        {RedirectSecondsInvalid,
         "Please enter the number of seconds for your redirect/refresh as a number, such as 0, 5 or 2.5", ""},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Warning));
        EXPECT_EQ(WarningMessage(c.Warning), c.Message);
        EXPECT_EQ(WarningTitle(c.Warning), c.Title);
    }
}

// The seconds box always takes "." as the decimal point and the script always
// writes one, whatever the process locale says.
class ComposeUnderGermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            try {
                std::locale::global(std::locale(name)); // also sets the C locale
                switched = true;
                break;
            } catch (const std::runtime_error&) {
            }
        }
        if (!switched) {
            // ./x test installs the locales: there, a missing one is a fault.
            const char* requireAll = std::getenv("METATAG_TEST_REQUIRE_ALL");
            if (requireAll != nullptr && std::string_view(requireAll) == "1")
                FAIL() << "no German locale, though ./x test installs them (Debian package locales-all)";
            GTEST_SKIP() << "no German locale on this machine (Debian package locales-all)";
        }
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }

    void TearDown() override
    {
        if (switched) {
            std::locale::global(previousLocale);
            std::setlocale(LC_ALL, previousCLocale.c_str());
        }
    }

private:
    std::locale previousLocale;
    std::string previousCLocale = std::setlocale(LC_ALL, nullptr);
    bool switched = false;
};

TEST_F(ComposeUnderGermanLocale, ReadsAndWritesPointAsDecimalPoint)
{
    for (const auto& [seconds, milliseconds] :
         std::vector<std::pair<std::string, std::string>>{{"2.5", "2500"}, {"0.0015", "1.5"}, {"1.005", "1005"}}) {
        SCOPED_TRACE(seconds);
        const MetaTagResult result = ComposeMetaTags(TitleAndJavaRedirect(seconds));
        EXPECT_EQ(result.Text, ScriptBlockBefore + milliseconds + ScriptBlockAfter);
        EXPECT_EQ(result.Warnings, Warnings{});
    }
}

TEST_F(ComposeUnderGermanLocale, DecimalCommaStaysUnreadable)
{
    const MetaTagResult result = ComposeMetaTags(TitleAndJavaRedirect("2,5"));
    EXPECT_EQ(result.Text, "<head>\r\n<title>T</title>\r\n</head>");
    EXPECT_EQ(result.Warnings, Warnings{RedirectSecondsInvalid});
}

} // namespace
