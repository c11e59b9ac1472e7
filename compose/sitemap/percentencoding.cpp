/*
 * Rewrites a text byte by byte into one spelling, so that equal URL parts can be compared as plain
 * strings. Each byte, or each valid "%XX" taken as one, is written either as itself or
 * percent-encoded in upper case. Normalising the result again changes nothing.
 */
#include "compose/sitemap/percentencoding.h"

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

bool StaysAsWritten(unsigned char c)
{
    constexpr std::string_view reserved = ":/?#[]@!$&'()*+,;=";
    return IsUnreserved(c) || reserved.find(static_cast<char>(c)) != std::string_view::npos;
}

void AppendEncoded(std::string& out, unsigned char byte)
{
    out += '%';
    // `byte` is unsigned, so both indexes lie in 0 to 15: 0xC3 gives "C" and "3".
    out += HexDigits[byte >> 4];
    out += HexDigits[byte & 0xF];
}

} // namespace

std::string NormalPercentEncoding(std::string_view text)
{
    std::string normal;
    normal.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '%' && at + 2 < text.size() && HexValue(text[at + 1]) >= 0 && HexValue(text[at + 2]) >= 0) {
            const auto byte = static_cast<unsigned char>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]));
            if (IsUnreserved(byte))
                normal += static_cast<char>(byte);
            else
                AppendEncoded(normal, byte);
            // With the loop's own step this passes all three characters. What was decoded is not
            // read again: "%2541" stays "%2541" and does not become "A".
            at += 2;
        } else if (StaysAsWritten(c)) {
            normal += static_cast<char>(c);
        } else {
            AppendEncoded(normal, c);
        }
    }
    return normal;
}
