#include "compose/sitemap/sitemapxml.h"

#include "compose/sitefile/weburl.h"

#include <iterator>
#include <stdexcept>

namespace {

constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view UrlsetStart = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
constexpr std::string_view UrlsetEnd = "</urlset>\n";
constexpr std::string_view IndexStart = "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
constexpr std::string_view IndexEnd = "</sitemapindex>\n";

// One entry of a urlset ("url") or of an index ("sitemap").
std::string Element(std::string_view name, std::string_view url, std::string_view lastModified)
{
    std::string element = "  <" + std::string(name) + "><loc>" + XmlEscaped(url) + "</loc>";
    if (!lastModified.empty())
        element += "<lastmod>" + XmlEscaped(lastModified) + "</lastmod>";
    return element + "</" + std::string(name) + ">\n";
}

} // namespace

std::string XmlEscaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        case '"':
            escaped += "&quot;";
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

void SitemapBuilder::add(std::string_view url, std::string_view lastModified)
{
    // The numbered files, each filled while the next URL keeps it within
    // both limits; one file if all of them fit.
    const std::string element = Element("url", url, lastModified);
    if (m_parts.empty() || m_inPart == MaxUrlsPerSitemap
        || m_parts.back().Bytes.size() + element.size() + UrlsetEnd.size() > MaxSitemapBytes) {
        m_parts.push_back({"sitemap-" + std::to_string(m_parts.size() + 1) + ".xml", std::string(Declaration)});
        m_parts.back().Bytes += UrlsetStart;
        m_latest.emplace_back();
        m_inPart = 0;
    }
    m_parts.back().Bytes += element;
    if (lastModified > m_latest.back())
        m_latest.back() = lastModified;
    ++m_inPart;
}

std::vector<SitemapFile> SitemapBuilder::finish(std::string_view baseUrl) &&
{
    std::vector<SitemapFile> parts = std::move(m_parts);
    for (SitemapFile& part : parts)
        part.Bytes += UrlsetEnd;
    if (parts.empty())
        return {{"sitemap.xml", std::string(Declaration) + std::string(UrlsetStart) + std::string(UrlsetEnd)}};
    if (parts.size() == 1) {
        parts.front().Name = "sitemap.xml";
        return parts;
    }

    SitemapFile index{"sitemap.xml", std::string(Declaration) + std::string(IndexStart)};
    for (std::size_t part = 0; part < parts.size(); ++part)
        index.Bytes += Element("sitemap", FileUrl(baseUrl, parts[part].Name), m_latest[part]);
    index.Bytes += IndexEnd;
    if (parts.size() > MaxUrlsPerSitemap || index.Bytes.size() > MaxSitemapBytes)
        throw std::length_error("more pages than an index of " + std::to_string(MaxUrlsPerSitemap)
                                + " sitemaps can list");
    std::vector<SitemapFile> files{std::move(index)};
    files.insert(files.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    return files;
}
