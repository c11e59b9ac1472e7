#include "compose/html/elementwriting.h"

#include "compose/html/headmerge.h"
#include "compose/html/htmltext.h"

#include <cstdio>
#include <stdexcept>

namespace {

constexpr std::string_view HtmlSpace = " \t\n\r\f";
constexpr std::string_view TagNameEnd = " \t\n\r\f/>";

// The character that starts at `at` in valid UTF-8, and its length.
char32_t CharacterAt(std::string_view text, std::size_t at, std::size_t& length)
{
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[at + index]); };
    const unsigned char lead = byte(0);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t index = 1; index < length; ++index)
        c = c << 6 | (byte(index) & 0x3F);
    return c;
}

// Characters that an XML document cannot hold, even as a reference.
bool ForbiddenInXml(char32_t c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

enum class TextKind {
    Attribute, // an attribute's value
    Decoded,   // a title's text: HTML decodes references in it
    Raw,       // a script's text: HTML takes it as it stands
};

// Text as it goes into the page. Into XHTML it is what a browser reads in
// the block, escaped once for XML; into HTML, the block's own text. Where
// the page is not read as UTF-8, every character outside ASCII is a numeric
// reference, but in a script's HTML text, which holds none.
std::string WriteText(std::string_view text, TextKind kind, const ElementWriting& writing)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        const char32_t c = CharacterAt(text, at, length);
        if (writing.Xml && c == '&')
            out += "&amp;";
        else if (writing.Xml && c == '<')
            out += "&lt;";
        else if (writing.Xml && c == '>')
            out += "&gt;";
        else if (writing.Xml && c == '"' && kind == TextKind::Attribute)
            out += "&quot;";
        else if (c < 0x80 || !writing.AsciiOnly)
            out.append(text.substr(at, length));
        else if (kind != TextKind::Raw || writing.Xml) {
            char reference[16];
            std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned int>(c));
            out += reference;
        } else {
            throw MergeRefused("the redirect script's URL holds characters other than ASCII, which a script in a page "
                               "that browsers read as "
                               + std::string(writing.Encoding)
                               + " cannot show as given: percent-encode them in the URL (%C3%A9 for \u00E9)");
        }
        at += length;
    }
    return out;
}

// The element as the block holds it, in ASCII alone.
std::string AsciiElement(const ComposedElement& element, const ElementWriting& writing)
{
    const std::string_view source = element.Source;
    std::string out;
    std::size_t at = source.find_first_of(TagNameEnd);
    out.append(source.substr(0, at));
    // The attributes: blanks, name="value".
    for (;;) {
        const std::size_t nameStart = source.find_first_not_of(HtmlSpace, at);
        if (source[nameStart] == '>') {
            at = nameStart + 1;
            break;
        }
        const std::size_t equals = source.find('=', nameStart);
        const std::size_t close = equals == std::string_view::npos ? equals : source.find('"', equals + 2);
        if (close == std::string_view::npos || source[equals + 1] != '"')
            throw std::logic_error("a composed start tag that is not name=\"value\" attributes");
        out.append(source.substr(at, equals + 2 - at));
        out += WriteText(source.substr(equals + 2, close - equals - 2), TextKind::Attribute, writing);
        out += '"';
        at = close + 1;
    }
    out.append(source.substr(at - 1, 1));
    if (at == source.size())
        return out;
    const std::size_t endTag = source.rfind("</");
    out += WriteText(source.substr(at, endTag - at), element.Name == "script" ? TextKind::Raw : TextKind::Decoded,
                     writing);
    out.append(source.substr(endTag));
    return out;
}

// The element written again for XHTML: names in lower case, void elements
// closed with " />".
std::string XmlElement(const ComposedElement& element, const ElementWriting& writing)
{
    // The parser's reading has such characters as U+FFFD; the block's bytes
    // tell them.
    for (std::size_t at = 0; at < element.Source.size();) {
        std::size_t length = 0;
        if (ForbiddenInXml(CharacterAt(element.Source, at, length)))
            throw MergeRefused("a value holds a control character, which an XHTML page cannot hold");
        at += length;
    }
    std::string out = "<" + element.Name;
    for (const ComposedElement::Attribute& attribute : element.Attributes)
        out +=
            " " + AsciiLowered(attribute.Name) + "=\"" + WriteText(attribute.Value, TextKind::Attribute, writing) + '"';
    if (element.Void)
        return out + " />";
    const TextKind kind = element.Name == "script" ? TextKind::Raw : TextKind::Decoded;
    return out + ">" + WriteText(element.Text, kind, writing) + "</" + element.Name + ">";
}

} // namespace

std::string WriteElement(const ComposedElement& element, const ElementWriting& writing)
{
    if (writing.Xml)
        return XmlElement(element, writing);
    return writing.AsciiOnly ? AsciiElement(element, writing) : element.Source;
}
