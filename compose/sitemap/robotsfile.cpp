/*
 * Edits the text of a robots.txt so that it names one sitemap once. WithSitemapLine copies the
 * file line by line, except where SitemapLineUrl and SameUrl find this sitemap: the first such
 * line is kept or rewritten in place, later ones are dropped, and if there is none a line is
 * appended. A file whose only matching line gives the URL exactly comes back unchanged.
 */
#include "compose/sitemap/robotsfile.h"

#include "compose/html/htmltext.h"

#include <algorithm>
#include <cstddef>

namespace {

// Whether two absolute URLs are the same, the scheme and host (up to the
// path) in any case and the rest as written.
bool SameUrl(std::string_view a, std::string_view b)
{
    const auto pathStart = [](std::string_view url) {
        const std::size_t authority = url.find("://");
        return authority == std::string_view::npos ? url.size()
                                                   : std::min(url.find_first_of("/?#", authority + 3), url.size());
    };
    const std::size_t aPath = pathStart(a);
    const std::size_t bPath = pathStart(b);
    // Hosts "Example" and "example" agree, while paths "/A" and "/a" do not.
    return EqualsIgnoringAsciiCase(a.substr(0, aPath), b.substr(0, bPath)) && a.substr(aPath) == b.substr(bPath);
}

// The URL of a Sitemap line, or nothing for another line.
std::optional<std::string_view> SitemapLineUrl(std::string_view line)
{
    line = line.substr(0, line.find('#'));
    // The first colon ends the key; the one after the URL's scheme belongs to the value.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !EqualsIgnoringAsciiCase(TrimBlanks(line.substr(0, colon)), "sitemap"))
        return std::nullopt;
    return TrimBlanks(line.substr(colon + 1));
}

std::string_view FirstLineEnd(std::string_view text)
{
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos)
        return "\n";
    return text.substr(end, 2) == "\r\n" ? "\r\n" : text.substr(end, 1);
}

} // namespace

std::string WithSitemapLine(const std::optional<std::string>& robotsTxt, std::string_view sitemapUrl)
{
    const std::string line = "Sitemap: " + std::string(sitemapUrl);
    if (!robotsTxt)
        return "User-agent: *\nAllow: /\n" + line + "\n";

    const std::string_view text = *robotsTxt;
    // The byte order mark is no part of the first line's key.
    const std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::string written(text.substr(0, bom));
    bool placed = false;
    std::size_t at = bom;
    while (at < text.size()) {
        const std::size_t contentEnd = std::min(text.find_first_of("\r\n", at), text.size());
        std::size_t lineEnd = contentEnd;
        // CR LF is tested first, so that it counts as one line end and not as a line end and a
        // blank line.
        if (text.substr(lineEnd, 2) == "\r\n")
            lineEnd += 2;
        else if (lineEnd < text.size())
            lineEnd += 1;
        const std::string_view content = text.substr(at, contentEnd - at);
        const std::optional<std::string_view> url = SitemapLineUrl(content);
        if (!url || !SameUrl(*url, sitemapUrl)) {
            written += text.substr(at, lineEnd - at);
        } else if (!placed) {
            written += *url == sitemapUrl ? content : std::string_view(line);
            written += text.substr(contentEnd, lineEnd - contentEnd);
            placed = true;
        }
        at = lineEnd;
    }
    if (!placed) {
        const std::string_view lineEnd = FirstLineEnd(text);
        // Nothing placed means nothing dropped, so `written` equals the file here. The size test
        // keeps an empty file, or one of a byte order mark alone, from getting a blank line first.
        if (written.size() > bom && written.back() != '\n' && written.back() != '\r')
            written += lineEnd;
        written += line;
        written += lineEnd;
    }
    return written;
}
