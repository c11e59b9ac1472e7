// The small pieces of text handling that HTML's rules share, and the other
// line-based formats read here (robots.txt): blanks and HTML's whitespace,
// and ASCII case, which tag and attribute names and the values HTML
// compares ignore.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// A blank on a line: space or tab.
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// HTML's ASCII whitespace.
inline bool IsHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline std::string_view TrimHtmlSpace(std::string_view text)
{
    while (!text.empty() && IsHtmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsHtmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

inline std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

inline bool AllBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsBlank);
}

inline bool AllHtmlSpace(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsHtmlSpace);
}

inline char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

inline std::string AsciiLowered(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) { return AsciiLower(c); });
    return lowered;
}
