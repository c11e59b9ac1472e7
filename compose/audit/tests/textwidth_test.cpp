// Text widths against a browser's: the same strings laid out by headless
// Chromium in Arial, at the sizes of a result's title and description.
#include "compose/audit/textwidth.h"
#include "compose/testsupport/casename.h"
#include "compose/testsupport/headlesschromium.h"
#include "compose/testsupport/workdir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Sample {
    const char* What;
    const char* Text;
};

const std::vector<Sample> Samples{
    {"capitals", "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG"},
    {"W run", "WWWWWWWWWWWWWWWWWWWW"},
    {"i run", "iiiiiiiiiiiiiiiiiiii"},
    {"a title", "Handmade Oak Furniture | Smith & Sons, Est. 1952"},
    {"kerning pairs", "AVATAR Ty. To WAVE"},
    {"accents", "Éléphant à Noël, ça coûte çà — Ångström Ølstue"},
    {"combining marks", "e\xCC\x81le\xCC\x80ve n\xCC\x83"},
    {"Hebrew, right to left", "שלום עולם, ברוכים הבאים"},
    {"Arabic, joined right to left", "مرحبا بالعالم في متجرنا"},
    {"Latin and Hebrew", "Shop חנות 2024"},
    {"CJK, from a fallback font", "日本語のテキスト、中文文本"},
    {"Latin and CJK", "Tokyo 東京 Guide"},
    {"emoji, from a fallback font", "😀🎉👍🏽🇫🇷"},
    {"emoji sequence", "👩‍👩‍👧 family"},
    {"spaces and digits", "  100 % 0123456789  "},
};

// What Chromium measures of each sample: a span's width, as a result lays
// out text (kerned, unlike a canvas's measureText).
std::vector<double> ChromiumWidths(double pixelSize, const std::filesystem::path& dir)
{
    nlohmann::json texts = nlohmann::json::array();
    for (const Sample& sample : Samples)
        texts.push_back(sample.Text);
    const std::filesystem::path page = dir / "measure.html";
    std::ofstream(page) << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                           "<pre id=\"widths\"></pre><script>\n"
                           "const widths = ["
                        << texts.dump() << "].flat().map(text => {\n"
                        << "  const span = document.createElement('span');\n"
                        << "  span.style.font = '" << pixelSize << "px Arial';\n"
                        << "  span.style.whiteSpace = 'pre';\n"
                        << "  span.textContent = text;\n"
                        << "  document.body.appendChild(span);\n"
                        << "  return span.getBoundingClientRect().width;\n"
                        << "});\n"
                        << "document.getElementById('widths').textContent = JSON.stringify(widths);\n"
                        << "</script></body></html>\n";
    const std::string dom = DumpDom(page, dir);
    const std::size_t start = dom.find("<pre id=\"widths\">");
    const std::size_t end = dom.find("</pre>", start);
    if (start == std::string::npos || end == std::string::npos)
        throw std::runtime_error("no widths in Chromium's page: " + dom);
    const std::size_t from = start + std::string("<pre id=\"widths\">").size();
    return nlohmann::json::parse(dom.substr(from, end - from)).get<std::vector<double>>();
}

class TextWidth : public testing::TestWithParam<double> {};

TEST_P(TextWidth, IsWithinAPixelOfChromiums)
{
    const double pixelSize = GetParam();
    const std::vector<double> expected = ChromiumWidths(pixelSize, FreshWorkDir());
    ASSERT_EQ(expected.size(), Samples.size());
    TextMeasurer measurer;
    for (std::size_t index = 0; index < Samples.size(); ++index)
        EXPECT_NEAR(measurer.width(Samples[index].Text, pixelSize), expected[index], 1.0)
            << Samples[index].What << ": " << Samples[index].Text;
}

// The sizes of a result's description and title.
INSTANTIATE_TEST_SUITE_P(ResultSizes, TextWidth, testing::Values(14.0, 20.0));

// The samples reach beyond Liberation Sans only if a fallback font is there
// to reach: otherwise both sides would draw missing-glyph boxes and agree.
TEST(TextWidthFonts, CjkAndEmojiComeFromOtherFontsThanArials)
{
    TextMeasurer measurer;
    const std::string arial = measurer.fontFileFor(U'A');
    EXPECT_NE(arial.find("LiberationSans"), std::string::npos) << arial;
    EXPECT_NE(measurer.fontFileFor(U'日'), arial);
    EXPECT_NE(measurer.fontFileFor(U'😀'), arial);
    EXPECT_NE(measurer.fontFileFor(U'😀'), measurer.fontFileFor(U'日'));
}

struct CutCase {
    const char* What;
    std::string Text;
    double MaxWidth;
    bool WholeWords; // the shown text ends at a word's end
};

void PrintTo(const CutCase& cut, std::ostream* out)
{
    *out << cut.What;
}

class CutToWidthCase : public testing::TestWithParam<CutCase> {};

// Text that does not fit is shown as the longest run that fits with "…"
// after it: of whole words when one fits, of whole characters otherwise.
TEST_P(CutToWidthCase, ShowsTheLongestStartThatFits)
{
    const CutCase& cut = GetParam();
    constexpr double Size = 20;
    const std::string ellipsis = "…";
    TextMeasurer measurer;
    const CutText shown = CutToWidth(measurer, cut.Text, Size, cut.MaxWidth);
    ASSERT_TRUE(shown.Cut);
    EXPECT_GT(shown.Width, cut.MaxWidth);
    ASSERT_GE(shown.Shown.size(), ellipsis.size());
    ASSERT_EQ(shown.Shown.substr(shown.Shown.size() - ellipsis.size()), ellipsis);
    const std::string kept = shown.Shown.substr(0, shown.Shown.size() - ellipsis.size());
    ASSERT_FALSE(kept.empty());
    ASSERT_EQ(cut.Text.substr(0, kept.size()), kept);
    EXPECT_LE(measurer.width(shown.Shown, Size), cut.MaxWidth);

    // One unit more would not fit: the next word, or the next character
    // with its marks and joiners.
    const std::string rest = cut.Text.substr(kept.size());
    if (cut.WholeWords) {
        EXPECT_EQ(rest.front(), ' ');
        const std::size_t nextEnd = rest.find(' ', rest.find_first_not_of(' '));
        EXPECT_GT(measurer.width(kept + rest.substr(0, nextEnd) + ellipsis, Size), cut.MaxWidth);
    } else {
        EXPECT_GT(measurer.width(cut.Text.substr(0, kept.size() + 1) + ellipsis, Size), cut.MaxWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CutToWidthCase,
    testing::Values(CutCase{"words", "Handmade oak furniture for every room of your home, made to order in Devon", 300,
                            true},
                    CutCase{"a space run", "Wide   words   with   runs   of   spaces   between   them", 200, true},
                    CutCase{"one long word", std::string(60, 'W'), 300, false},
                    CutCase{"a first word too long", std::string(40, 'm') + " short", 250, false}),
    CaseNameFromWhat{});

TEST(CutToWidthEdges, KeepsTextThatFitsWhole)
{
    TextMeasurer measurer;
    const CutText shown = CutToWidth(measurer, "Home", 20, 580);
    EXPECT_FALSE(shown.Cut);
    EXPECT_EQ(shown.Shown, "Home");
}

TEST(CutToWidthEdges, NeverSplitsACharacterFromItsModifierOrJoiner)
{
    TextMeasurer measurer;
    // A family of three joined by ZWJs is one picture; two women not yet
    // joined to the girl are two, wider than the family: the widths of the
    // starts do not grow steadily here, and only whole pictures may show.
    const std::string family = "👩‍👩‍👧";
    for (const std::string start : {"A", "AAAA👍🏽", "Tōkyō-"})
        for (std::size_t tail = 0; tail < 16; ++tail) {
            const std::string text = start + family + std::string(tail + 3, 'W');
            const double maxWidth = measurer.width(start + family + "…", 20) + 1;
            EXPECT_EQ(CutToWidth(measurer, text, 20, maxWidth).Shown, start + family + "…") << text;
        }
}

TEST(CharacterCount, CountsCodePointsNotBytes)
{
    EXPECT_EQ(CharacterCount("Noël"), 4u);
    EXPECT_EQ(CharacterCount("日本"), 2u);
    EXPECT_EQ(CharacterCount("😀"), 1u);
    EXPECT_EQ(CharacterCount(""), 0u);
}

} // namespace
