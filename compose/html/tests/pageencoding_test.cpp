// A page's encoding as browsers settle it, and its bytes decoded: tables of
// pages, labels and bytes, each with what the HTML and Encoding standards
// make of them.
#include "compose/html/pageencoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

// How a failed check names a source.
static std::ostream& operator<<(std::ostream& out, EncodingSource source)
{
    switch (source) {
    case EncodingSource::ByteOrderMark:
        return out << "byte order mark";
    case EncodingSource::Declaration:
        return out << "declaration";
    case EncodingSource::Fallback:
        return out << "fallback";
    }
    return out;
}

namespace {

using namespace std::string_literals;

struct LabelCase {
    const char* Label;
    std::optional<std::string_view> Encoding;
};

TEST(EncodingForLabel, ReadsTheStandardsLabels)
{
    const LabelCase cases[] = {
        {"utf-8", "UTF-8"},
        {"UTF8", "UTF-8"},
        {"unicode-1-1-utf-8", "UTF-8"},
        // Blanks around a label are no part of it.
        {" utf-8 ", "UTF-8"},
        {"\t\n\f\rlatin1\r\n", "windows-1252"},
        // US-ASCII and ISO-8859-1 are read as windows-1252.
        {"us-ascii", "windows-1252"},
        {"ascii", "windows-1252"},
        {"ISO-8859-1", "windows-1252"},
        {"iso_8859-1:1987", "windows-1252"},
        {"latin1", "windows-1252"},
        {"cp1252", "windows-1252"},
        {"iso-8859-9", "windows-1254"},
        {"latin2", "ISO-8859-2"},
        {"iso-8859-15", "ISO-8859-15"},
        {"logical", "ISO-8859-8-I"},
        {"tis-620", "windows-874"},
        {"KOI8-R", "KOI8-R"},
        {"gb2312", "GBK"},
        {"big5-hkscs", "Big5"},
        {"sjis", "Shift_JIS"},
        {"windows-949", "EUC-KR"},
        {"iso-2022-kr", "replacement"},
        {"utf-16", "UTF-16LE"},
        {"x-user-defined", "x-user-defined"},
        // What the standard does not name.
        {"", std::nullopt},
        {"utf-8x", std::nullopt},
        {"utf 8", std::nullopt},
        {"iso-8859-1;", std::nullopt},
        {"\"utf-8\"", std::nullopt},
        {"ebcdic", std::nullopt},
    };
    for (const LabelCase& test : cases)
        EXPECT_EQ(EncodingForLabel(test.Label), test.Encoding) << '"' << test.Label << '"';
}

TEST(EncodingInContentType, FindsTheCharsetAsBrowsersDo)
{
    const LabelCase cases[] = {
        {"text/html; charset=ISO-8859-1", "windows-1252"},
        {"text/html;charset=utf-8", "UTF-8"},
        {"text/html; CHARSET = \"koi8-r\"", "KOI8-R"},
        {"text/html; charset='latin2'; x=y", "ISO-8859-2"},
        {"text/html; charset=utf-8;q=1", "UTF-8"},
        // A "charset" without "=" is passed over for the next.
        {"charset; charset=latin1", "windows-1252"},
        {"text/html", std::nullopt},
        {"text/html; charset=", std::nullopt},
        {"text/html; charset=\"utf-8", std::nullopt},
        {"text/html; charset=klingon", std::nullopt},
    };
    for (const LabelCase& test : cases)
        EXPECT_EQ(EncodingInContentType(test.Label), test.Encoding) << test.Label;
}

struct SniffCase {
    std::string Page;
    std::string_view Encoding;
    EncodingSource Source;
};

// A page whose first 1024 bytes hold no declaration: `before` bytes of a
// head, then `tail`.
std::string After(std::size_t before, std::string_view tail)
{
    std::string page = "<html><head><title>x</title><style>";
    page.append(before - page.size() - 8, 'a');
    page += "</style>";
    return page + std::string(tail);
}

TEST(SniffHtmlEncoding, SettlesTheEncodingAsBrowsersDo)
{
    const SniffCase cases[] = {
        // A byte order mark outweighs any declaration.
        {"\xEF\xBB\xBF<meta charset=latin1><title>x</title>", "UTF-8", EncodingSource::ByteOrderMark},
        {"\xFF\xFE<\0h\0"s, "UTF-16LE", EncodingSource::ByteOrderMark},
        {"\xFE\xFF\0<\0h"s, "UTF-16BE", EncodingSource::ByteOrderMark},
        {"<meta charset=\"utf-8\"><title>x</title>", "UTF-8", EncodingSource::Declaration},
        {"<!DOCTYPE html><META CHARSET=UTF-8>", "UTF-8", EncodingSource::Declaration},
        {"<meta charset=us-ascii>", "windows-1252", EncodingSource::Declaration},
        {"<meta charset=\" utf-8 \">", "UTF-8", EncodingSource::Declaration},
        {"<meta charset='\tutf-8'>", "UTF-8", EncodingSource::Declaration},
        {"<meta charset=iso-8859-2/>", "windows-1252", EncodingSource::Fallback},
        {"<meta/charset=latin2>", "ISO-8859-2", EncodingSource::Declaration},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">", "windows-1252",
         EncodingSource::Declaration},
        {"<meta content='text/html; charset=koi8-r' http-equiv=content-type>", "KOI8-R", EncodingSource::Declaration},
        // A content type without the http-equiv that makes it one declares
        // nothing.
        {"<meta name=\"x\" content=\"text/html; charset=koi8-r\">", "windows-1252", EncodingSource::Fallback},
        // Anywhere in the first 1024 bytes, in the head or not.
        {"<html><head><title>x</title></head><body><p>Hi</p><meta charset=iso-8859-1>", "windows-1252",
         EncodingSource::Declaration},
        {"<html><head><title>x</title></head><body><p>Hi</p><meta charset=utf-8>", "UTF-8",
         EncodingSource::Declaration},
        {After(1000, "<meta charset=utf-8>"), "UTF-8", EncodingSource::Declaration},
        {After(1010, "<meta charset=utf-8>"), "windows-1252", EncodingSource::Fallback},
        {After(1030, "<meta charset=utf-8>"), "windows-1252", EncodingSource::Fallback},
        // A tag that ends exactly at byte 1024, and one whose ">" is beyond.
        {After(1002, "<meta charset=\"utf-8\">"), "UTF-8", EncodingSource::Declaration},
        {After(1003, "<meta charset=\"utf-8\">"), "windows-1252", EncodingSource::Fallback},
        // The first declaration that names an encoding counts.
        {"<meta charset=utf-8><meta charset=latin2>", "UTF-8", EncodingSource::Declaration},
        {"<meta charset=klingon><meta charset=latin2>", "ISO-8859-2", EncodingSource::Declaration},
        {"<meta charset=utf-8 charset=latin2>", "UTF-8", EncodingSource::Declaration},
        // UTF-16 declared in bytes that are readable as ASCII is UTF-8.
        {"<meta charset=utf-16>", "UTF-8", EncodingSource::Declaration},
        {"<meta charset=x-user-defined>", "windows-1252", EncodingSource::Declaration},
        // Not declarations: in a comment, in another tag's attribute, in a
        // tag of another name.
        {"<!-- <meta charset=utf-8> -->", "windows-1252", EncodingSource::Fallback},
        {"<!-- a > b <meta charset=utf-8> -->", "windows-1252", EncodingSource::Fallback},
        {"<!--> <meta charset=koi8-r>", "KOI8-R", EncodingSource::Declaration},
        {"<!-- x --><meta charset=koi8-r>", "KOI8-R", EncodingSource::Declaration},
        {"<a title=\"<meta charset=utf-8>\">", "windows-1252", EncodingSource::Fallback},
        {"<metadata charset=utf-8>", "windows-1252", EncodingSource::Fallback},
        {"<?php echo '<meta charset=utf-8>' ?>", "windows-1252", EncodingSource::Fallback},
        {"<!DOCTYPE html><html><head><title>Caf\xC3\xA9</title>", "windows-1252", EncodingSource::Fallback},
        {"", "windows-1252", EncodingSource::Fallback},
    };
    for (const SniffCase& test : cases) {
        const PageEncoding encoding = SniffHtmlEncoding(test.Page);
        EXPECT_EQ(encoding.Name, test.Encoding) << test.Page.substr(0, 80);
        EXPECT_EQ(encoding.Source, test.Source) << test.Page.substr(0, 80);
    }
}

TEST(SniffHtmlEncoding, MeasuresTheByteOrderMark)
{
    EXPECT_EQ(SniffHtmlEncoding("\xEF\xBB\xBF<html>").ByteOrderMarkLength, 3u);
    EXPECT_EQ(SniffHtmlEncoding("\xFF\xFE<\0").ByteOrderMarkLength, 2u);
    EXPECT_EQ(SniffHtmlEncoding("\xFE\xFF\0<").ByteOrderMarkLength, 2u);
    EXPECT_EQ(SniffHtmlEncoding("<meta charset=utf-8>").ByteOrderMarkLength, 0u);
}

TEST(SniffXhtmlEncoding, ReadsTheXmlDeclarationNotMetaElements)
{
    const SniffCase cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<html>", "windows-1252", EncodingSource::Declaration},
        {"<?xml version='1.0' encoding = 'utf-8' ?><html>", "UTF-8", EncodingSource::Declaration},
        {"<?xml version=\"1.0\"?>\n<html><head><meta charset=\"iso-8859-1\"/>", "UTF-8", EncodingSource::Fallback},
        {"<html><head><meta charset=\"iso-8859-1\"/>", "UTF-8", EncodingSource::Fallback},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "UTF-8", EncodingSource::ByteOrderMark},
        // Only at the very start is it a declaration.
        {"\n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "UTF-8", EncodingSource::Fallback},
    };
    for (const SniffCase& test : cases) {
        const PageEncoding encoding = SniffXhtmlEncoding(test.Page);
        EXPECT_EQ(encoding.Name, test.Encoding) << test.Page;
        EXPECT_EQ(encoding.Source, test.Source) << test.Page;
    }
}

TEST(IsAsciiCompatible, HoldsForEncodingsThatWriteAsciiAsAscii)
{
    for (std::string_view encoding : {"UTF-8", "windows-1252", "ISO-8859-2", "KOI8-R", "Shift_JIS", "gb18030"})
        EXPECT_TRUE(IsAsciiCompatible(encoding)) << encoding;
    for (std::string_view encoding : {"UTF-16LE", "UTF-16BE", "ISO-2022-JP", "replacement"})
        EXPECT_FALSE(IsAsciiCompatible(encoding)) << encoding;
}

struct DecodeCase {
    std::string_view Encoding;
    std::string Bytes;
    std::string Text; // UTF-8
};

TEST(DecodeToUtf8, DecodesAsBrowsersDo)
{
    const DecodeCase cases[] = {
        {"UTF-8", "Caf\xC3\xA9 \xF0\x9F\x8E\xB2", "Caf\xC3\xA9 \xF0\x9F\x8E\xB2"},
        // What is not UTF-8: each broken sequence one U+FFFD, the byte that
        // broke it read again.
        {"UTF-8", "Caf\xE9!", "Caf\xEF\xBF\xBD!"},
        {"UTF-8", "\xF0\x9F\x8E<", "\xEF\xBF\xBD<"},
        {"UTF-8", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-8", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-8", "a\xC3", "a\xEF\xBF\xBD"},
        // Overlong forms and what lies beyond U+10FFFF: each byte a U+FFFD.
        {"UTF-8", "\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-8", "\xF0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-8", "\xF4\x90\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-8", "\xF5\x80\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // The first and last of each length's range are whole.
        {"UTF-8", "\xC2\x80\xDF\xBF", "\xC2\x80\xDF\xBF"},
        {"UTF-8", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80"},
        {"UTF-8", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"windows-1252", "Caf\xE9 \x80 \x93x\x94", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
        // Every other byte from 0x80 to 0x9F, each a character of its own
        // (the Encoding Standard's index): €‚ƒ„…†‡ˆ‰Š‹ŒŽ and ‘’“”•–—˜™š›œžŸ.
        {"windows-1252", "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E",
         "\xE2\x82\xAC\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1"
         "\xCB\x86\xE2\x80\xB0\xC5\xA0\xE2\x80\xB9\xC5\x92\xC5\xBD"},
        {"windows-1252", "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F",
         "\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94"
         "\xCB\x9C\xE2\x84\xA2\xC5\xA1\xE2\x80\xBA\xC5\x93\xC5\xBE\xC5\xB8"},
        // The five bytes windows-1252 leaves free: the C1 controls.
        {"windows-1252", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"windows-1252", "\xFF", "\xC3\xBF"},
        {"ISO-8859-2", "\xB1", "\xC4\x85"},
        // A byte ISO-8859-3 leaves free.
        {"ISO-8859-3", "a\xA5z", "a\xEF\xBF\xBDz"},
        {"ISO-8859-15", "\xA4", "\xE2\x82\xAC"},
        {"KOI8-R", "\xC1", "\xD0\xB0"},
        {"windows-1251", "\xC0", "\xD0\x90"},
        {"macintosh", "\x8E", "\xC3\xA9"},
        {"Shift_JIS", "\x82\xA0", "\xE3\x81\x82"},
        {"EUC-JP", "\xA4\xA2", "\xE3\x81\x82"},
        {"GBK", "\xC4\xE3", "\xE4\xBD\xA0"},
        {"Big5", "\xA4\x40", "\xE4\xB8\x80"},
        {"EUC-KR", "\xB0\xA1", "\xEA\xB0\x80"},
        // A sequence cut off by the end.
        {"Shift_JIS", "a\x82", "a\xEF\xBF\xBD"},
        {"UTF-16LE", "A\0\xE9\0"s, "A\xC3\xA9"},
        {"UTF-16BE", "\xD8\x3C\xDF\xB2\0!"s, "\xF0\x9F\x8E\xB2!"},
        {"UTF-16BE", "\xDC\x00\0!"s, "\xEF\xBF\xBD!"},
        {"UTF-16LE", "A\0B"s, "A\xEF\xBF\xBD"},
        {"x-user-defined", "a\x80", "a\xEF\x9E\x80"},
        {"replacement", "abc", "\xEF\xBF\xBD"},
    };
    for (const DecodeCase& test : cases)
        EXPECT_EQ(DecodeToUtf8(test.Bytes, test.Encoding), test.Text) << test.Encoding << ": " << test.Bytes;
}

TEST(DecodeToUtf8, RefusesAnUnknownEncoding)
{
    EXPECT_THROW(DecodeToUtf8("abc", "klingon"), std::invalid_argument);
}

} // namespace
