// The character encoding of a page read from a file, settled as browsers
// settle it when no server names one, and the page's text decoded with it.
//
// An HTML page: a byte order mark; else the first charset declaration in
// its first 1024 bytes, found as browsers prescan them (a <meta charset> or
// <meta http-equiv="content-type" content="...; charset=..."> anywhere
// there, in the head or not, outside comments); else windows-1252, the
// fallback of browsers in English and Western European locales. An XHTML
// page (opened as XML): a byte order mark; else the encoding of its XML
// declaration; else UTF-8.
//
// Encodings are named as the WHATWG Encoding Standard names them ("UTF-8",
// "windows-1252", "Shift_JIS", ...), and labels are read with its table
// ("latin1", "iso-8859-1", "us-ascii" and "ascii" all mean windows-1252).
// Standard C++ and glibc's iconv.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class EncodingSource {
    ByteOrderMark,
    Declaration, // a charset meta element, or the XML declaration
    Fallback,    // nothing declared
};

struct PageEncoding {
    std::string_view Name; // the standard's name of the encoding
    EncodingSource Source = EncodingSource::Fallback;
    std::size_t ByteOrderMarkLength = 0; // bytes of the mark that the page starts with

    bool operator==(const PageEncoding&) const = default;
};

// The encoding a label names, ASCII whitespace around it and ASCII case
// ignored; nothing for a label that the standard does not know.
std::optional<std::string_view> EncodingForLabel(std::string_view label);

// The encoding that the value of a meta element's content attribute names
// ("text/html; charset=ISO-8859-1"), found as browsers find it; nothing when
// it names none that they know.
std::optional<std::string_view> EncodingInContentType(std::string_view content);

PageEncoding SniffHtmlEncoding(std::string_view page);
PageEncoding SniffXhtmlEncoding(std::string_view page);

// Whether every ASCII character is written in the encoding as its ASCII byte
// and no byte below 0x80 means anything else: UTF-8 and the legacy encodings
// of the web, but not UTF-16, ISO-2022-JP (which shifts ASCII bytes to other
// characters) or the replacement encoding.
bool IsAsciiCompatible(std::string_view encoding);

// The UTF-8 sequence that starts at byte `at` (below the size): whether it
// is whole, and how many bytes it takes: all of a whole one; else the bytes
// up to the one that breaks it, at least one, which the standard's decoder
// turns into one U+FFFD.
struct Utf8Sequence {
    std::size_t Length;
    bool Whole;
};
Utf8Sequence Utf8SequenceAt(std::string_view bytes, std::size_t at);

// The bytes (without a byte order mark) as UTF-8, decoded as browsers decode
// them in that encoding: a byte or sequence that means nothing in it becomes
// U+FFFD. Throws std::invalid_argument for an encoding of no known name.
std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding);
