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
    Decoded, // an attribute value or a title's text: HTML decodes references in it
    Raw,     // a script's text: HTML takes it as it stands
};

std::string WriteText(std::string_view text, TextKind kind, const ElementWriting& writing)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        const char32_t c = CharacterAt(text, at, length);
        if (writing.Xml && ForbiddenInXml(c))
            throw MergeRefused("a value holds a control character, which an XHTML page cannot hold");
        if (writing.Xml && c == '&')
            out += "&amp;";
        else if (writing.Xml && c == '<')
            out += "&lt;";
        else if (writing.Xml && c == '>')
            out += "&gt;";
        else if (c < 0x80 || !writing.AsciiOnly)
            out.append(text.substr(at, length));
        else if (kind == TextKind::Decoded || writing.Xml) {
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

} // namespace

std::string WriteElement(std::string_view element, const ElementWriting& writing)
{
    if (!writing.AsciiOnly && !writing.Xml)
        return std::string(element);

    std::string out;
    std::size_t at = element.find_first_of(TagNameEnd);
    const std::string name = AsciiLowered(element.substr(1, at - 1));
    out += '<';
    out += name;
    // The attributes: blanks, name="value".
    for (;;) {
        const std::size_t nameStart = element.find_first_not_of(HtmlSpace, at);
        if (element[nameStart] == '>') {
            at = nameStart + 1;
            break;
        }
        const std::size_t equals = element.find('=', nameStart);
        const std::size_t close = equals == std::string_view::npos ? equals : element.find('"', equals + 2);
        if (close == std::string_view::npos || element[equals + 1] != '"')
            throw std::logic_error("a composed start tag that is not name=\"value\" attributes");
        out.append(element.substr(at, nameStart - at));
        const std::string_view attribute = element.substr(nameStart, equals - nameStart);
        out += writing.Xml ? AsciiLowered(attribute) : std::string(attribute);
        out += "=\"";
        out += WriteText(element.substr(equals + 2, close - equals - 2), TextKind::Decoded, writing);
        out += '"';
        at = close + 1;
    }
    if (at == element.size()) {
        out += writing.Xml ? " />" : ">";
        return out;
    }
    out += '>';
    const std::size_t endTag = element.rfind("</");
    const TextKind kind = name == "script" ? TextKind::Raw : TextKind::Decoded;
    out += WriteText(element.substr(at, endTag - at), kind, writing);
    out.append(element.substr(endTag));
    return out;
}
