#include "compose/messages/quoting.h"

#include <cstdint>

namespace {

constexpr std::size_t QuotedCharacters = 80;

const char HexDigits[] = "0123456789abcdef";

// The length of the UTF-8 sequence at `at`, or 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t at, char32_t& code)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10ffff))
        || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

void AppendCodeEscape(std::string& out, char32_t code)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += HexDigits[(code >> shift) & 0xf];
}

// The text with control characters and bytes that are not UTF-8 escaped,
// and, with `quotes`, double quotes and backslashes too; cut, ending in
// "…", where it would show more than `maxCharacters` characters (an escape
// shows as many as it has).
std::string Escape(std::string_view text, bool quotes, std::size_t maxCharacters)
{
    std::string escaped;
    std::size_t shown = 0;
    std::string piece;
    for (std::size_t at = 0; at < text.size();) {
        piece.clear();
        std::size_t pieceCharacters = 0;
        char32_t code = 0;
        const std::size_t length = Utf8Length(text, at, code);
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(text[at]);
            piece = "\\x";
            piece += HexDigits[byte >> 4];
            piece += HexDigits[byte & 0xf];
        } else if (quotes && (code == '"' || code == '\\')) {
            piece = {'\\', static_cast<char>(code)};
        } else if (code == '\n') {
            piece = "\\n";
        } else if (code == '\r') {
            piece = "\\r";
        } else if (code == '\t') {
            piece = "\\t";
        } else if (code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029) {
            // Other control characters, and the line and paragraph separators.
            AppendCodeEscape(piece, code);
        } else {
            piece = text.substr(at, length);
            pieceCharacters = 1;
        }
        if (pieceCharacters == 0)
            pieceCharacters = piece.size();
        if (shown + pieceCharacters > maxCharacters) {
            escaped += "\xe2\x80\xa6"; // …
            break;
        }
        escaped += piece;
        shown += pieceCharacters;
        at += length == 0 ? 1 : length;
    }
    return escaped;
}

} // namespace

std::string Quoted(std::string_view text)
{
    return '"' + Escape(text, true, QuotedCharacters) + '"';
}

std::string QuotedPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return Quoted(path);
    return '"' + Escape(path.substr(0, slash + 1), true, std::string_view::npos)
        + Escape(path.substr(slash + 1), true, QuotedCharacters) + '"';
}

std::string Printable(std::string_view text, std::size_t maxCharacters)
{
    return Escape(text, false, maxCharacters);
}

std::string PageLabel(std::size_t place, std::string_view name)
{
    return "page " + std::to_string(place) + " (" + Quoted(name) + ")";
}
