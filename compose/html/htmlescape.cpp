/*
 * Copies text byte by byte, replacing the characters that markup reads specially; one loop serves
 * both HTML functions, while JSON has its own because a script element's text is not decoded for
 * character references.
 */
#include "compose/html/htmlescape.h"

namespace {

std::string Escaped(std::string_view text, bool inAttribute)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            // Text that is already escaped gets escaped again: "&lt;" comes out as "&amp;lt;".
            escaped += "&amp;";
            break;
        case '"':
            escaped += inAttribute ? "&quot;" : "\"";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::string EscapedForHtml(std::string_view text)
{
    return Escaped(text, true);
}

std::string EscapedForHtmlText(std::string_view text)
{
    return Escaped(text, false);
}

std::string JsonForScriptElement(std::string_view json)
{
    std::string safe;
    safe.reserve(json.size());
    for (const char c : json) {
        // A JSON parser turns each escape back into its character, so the string "<b>" still
        // parses to the same value.
        if (c == '<')
            safe += "\\u003c";
        else if (c == '>')
            safe += "\\u003e";
        else if (c == '&')
            safe += "\\u0026";
        else
            safe += c;
    }
    return safe;
}
