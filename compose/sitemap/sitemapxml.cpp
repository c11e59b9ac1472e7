/*
 * Builds sitemap XML in memory and, the other way, pulls the URLs out of such XML. SitemapBuilder
 * turns each page into one finished entry and appends it to the last numbered part, opening a new
 * part when a limit is reached. The closing tags are added only by finish, which takes the parts
 * out of the builder, so it comes once, after the last add. A part and its newest date share an
 * index in m_parts and m_latest, and the index file relies on that. SitemapLocations needs no
 * builder and takes a urlset or an index alike, as it looks only for loc elements.
 */
#include "compose/sitemap/sitemapxml.h"

#include "compose/html/htmlescape.h"
#include "compose/sitefile/weburl.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace {

// The caller keeps c at or below 0x10FFFF, so four bytes are enough. The shifts bind tighter than
// & and |: U+20AC gives 0xE0 | 0x2, then 0x80 | 0x02, then 0x80 | 0x2C, that is E2 82 AC.
void AppendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | c >> 18);
        text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view UrlsetStart = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
constexpr std::string_view UrlsetWithLinksStart = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
                                                  "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">\n";
constexpr std::string_view UrlsetEnd = "</urlset>\n";
constexpr std::string_view IndexStart = "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
constexpr std::string_view IndexEnd = "</sitemapindex>\n";

// One entry of a urlset ("url") or of an index ("sitemap").
std::string Element(std::string_view name, std::string_view url, std::string_view lastModified,
                    std::span<const LanguageVersion> versions = {})
{
    std::string element = "  <" + std::string(name) + "><loc>" + XmlEscaped(url) + "</loc>";
    // An empty date leaves the element out, as in a run without dates.
    if (!lastModified.empty())
        element += "<lastmod>" + XmlEscaped(lastModified) + "</lastmod>";
    for (const LanguageVersion& version : versions)
        element += "<xhtml:link rel=\"alternate\" hreflang=\"" + XmlEscaped(version.Lang) + "\" href=\""
            + XmlEscaped(version.Url) + "\"/>";
    return element + "</" + std::string(name) + ">\n";
}

} // namespace

std::string XmlEscaped(std::string_view text)
{
    // HTML's escaping, and the apostrophe of XML's five entities.
    std::string escaped;
    // Apostrophes are replaced after the HTML escaping, so that the ampersand of &apos; is not
    // escaped in turn.
    for (const char c : EscapedForHtml(text)) {
        if (c == '\'')
            escaped += "&apos;";
        else
            escaped += c;
    }
    return escaped;
}

void SitemapBuilder::add(std::string_view url, std::string_view lastModified, std::span<const LanguageVersion> versions)
{
    // The numbered files, each filled while the next URL keeps it within
    // both limits; one file if all of them fit.
    const std::string element = Element("url", url, lastModified, versions);
    // The size of the closing tag is counted in now, since finish appends it without checking
    // again. The test for no parts comes first because back() needs one.
    if (m_parts.empty() || m_inPart == MaxUrlsPerSitemap
        || m_parts.back().Bytes.size() + element.size() + UrlsetEnd.size() > MaxSitemapBytes) {
        m_parts.push_back({"sitemap-" + std::to_string(m_parts.size() + 1) + ".xml", std::string(Declaration)});
        // Entries with language versions use the xhtml prefix, which only the longer start tag
        // declares, so the builder must be told at construction whether any will come.
        m_parts.back().Bytes += m_languageVersions ? UrlsetWithLinksStart : UrlsetStart;
        m_latest.emplace_back();
        m_inPart = 0;
    }
    m_parts.back().Bytes += element;
    // Dates written YYYY-MM-DD sort as text in date order. An empty date is never greater, so an
    // undated part keeps an empty one.
    if (lastModified > m_latest.back())
        m_latest.back() = lastModified;
    ++m_inPart;
}

std::vector<SitemapFile> SitemapBuilder::finish(std::string_view baseUrl) &&
{
    std::vector<SitemapFile> parts = std::move(m_parts);
    for (SitemapFile& part : parts)
        part.Bytes += UrlsetEnd;
    // With no page listed there is still a sitemap.xml, holding an empty urlset.
    if (parts.empty())
        return {{"sitemap.xml", std::string(Declaration) + std::string(UrlsetStart) + std::string(UrlsetEnd)}};
    if (parts.size() == 1) {
        parts.front().Name = "sitemap.xml";
        return parts;
    }

    // With 50,001 short URLs, sitemap-1.xml holds 50,000 and sitemap-2.xml one; the index goes in
    // front of them, making three files.
    SitemapFile index{"sitemap.xml", std::string(Declaration) + std::string(IndexStart)};
    for (std::size_t part = 0; part < parts.size(); ++part)
        index.Bytes += Element("sitemap", FileUrl(baseUrl, parts[part].Name), m_latest[part]);
    index.Bytes += IndexEnd;
    // The index is held to the same two limits. RunSitemap calls this before it writes, so
    // throwing here leaves the site's files untouched.
    if (parts.size() > MaxUrlsPerSitemap || index.Bytes.size() > MaxSitemapBytes)
        throw std::length_error("more pages than an index of " + std::to_string(MaxUrlsPerSitemap)
                                + " sitemaps can list");
    std::vector<SitemapFile> files{std::move(index)};
    files.insert(files.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    return files;
}

std::vector<std::string> SitemapLocations(std::string_view xml)
{
    constexpr std::string_view Open = "<loc>", Close = "</loc>";
    constexpr std::pair<std::string_view, char> Entities[]{
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::vector<std::string> locations;
    for (std::size_t at = xml.find(Open); at != std::string_view::npos; at = xml.find(Open, at)) {
        const std::size_t start = at + Open.size();
        const std::size_t end = xml.find(Close, start);
        // An unclosed element ends the search; the locations found before it are kept.
        if (end == std::string_view::npos)
            break;
        std::string_view text = xml.substr(start, end - start);
        // Trimming comes before decoding, so a space written as a character reference stays.
        while (!text.empty()
               && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
            text.remove_prefix(1);
        while (!text.empty()
               && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        std::string location;
        // One pass decodes each reference once: "&amp;lt;" becomes "&lt;", not "<".
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto entity = std::find_if(std::begin(Entities), std::end(Entities),
                                             [&](const auto& e) { return text.substr(i, e.first.size()) == e.first; });
            if (entity != std::end(Entities)) {
                location += entity->second;
                // One less than the entity's length, as the loop adds the last step.
                i += entity->first.size() - 1;
            } else if (text.substr(i, 2) == "&#" && text.find(';', i) != std::string_view::npos) {
                const std::size_t semicolon = text.find(';', i);
                const bool hex = i + 2 < text.size() && (text[i + 2] == 'x' || text[i + 2] == 'X');
                const std::string digits(text.substr(i + (hex ? 3 : 2), semicolon - i - (hex ? 3 : 2)));
                const unsigned long code = digits.empty() ? 0 : std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
                // "&#xE9;" yields the digits "E9", so 233, appended as C3 A9. Zero, no digits or a
                // number past 0x10FFFF becomes U+FFFD.
                AppendUtf8(location, code > 0 && code <= 0x10FFFF ? static_cast<char32_t>(code) : U'\uFFFD');
                i = semicolon;
            } else {
                location += text[i];
            }
        }
        locations.push_back(std::move(location));
        at = end + Close.size();
    }
    return locations;
}
