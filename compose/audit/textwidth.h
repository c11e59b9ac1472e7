// The width of a line of text as a browser draws it in Arial: shaped by
// HarfBuzz with the font that fontconfig gives for Arial (Liberation Sans,
// whose advances are Arial's), and each character that font lacks taken from
// the font that fontconfig falls back to for it, as Chromium does.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class TextMeasurer {
public:
    // Throws std::runtime_error when fontconfig finds no font for Arial.
    TextMeasurer();
    ~TextMeasurer();
    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;

    // The advance of UTF-8 text on one line at a font size in pixels, in
    // pixels, unhinted (as with subpixel positioning). Bytes that are not
    // UTF-8 count as U+FFFD.
    double width(std::string_view text, double pixelSize);

    // The file of the font that draws a character.
    std::string fontFileFor(char32_t character);

private:
    struct Fonts;
    std::unique_ptr<Fonts> m_fonts;
};

// Text as a result shows it within a width: all of it when it fits;
// otherwise the most whole words that fit with "…" after them, or, when not
// even the first word does, the most characters that do (never splitting a
// character from the marks and joiners that go with it).
struct CutText {
    std::string Shown; // ends in "…" when cut
    double Width = 0;  // of the whole text, uncut
    bool Cut = false;
};
CutText CutToWidth(TextMeasurer& measurer, std::string_view text, double pixelSize, double maxWidth);

// The number of characters (code points) of UTF-8 text.
std::size_t CharacterCount(std::string_view text);
