// The sitemap files of a site, as the sitemaps.org protocol 0.9 writes them:
// one sitemap.xml of every URL, or, past the protocol's limits for one file,
// sitemap.xml as an index of sitemap-1.xml, sitemap-2.xml, ...
#pragma once

#include "compose/sitefile/socialkeys.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the protocol lets one file hold: 50,000 URLs and 50 MB, uncompressed.
constexpr std::size_t MaxUrlsPerSitemap = 50000;
constexpr std::size_t MaxSitemapBytes = 52428800;

struct SitemapFile {
    std::string Name; // below the site's folder
    std::string Bytes;
};

// The files that list a site's URLs, written as the URLs come, so that a run
// holds no more of each page than its line of the sitemap.
class SitemapBuilder {
public:
    // With language versions, each urlset's root declares the xhtml
    // namespace of their links.
    explicit SitemapBuilder(bool languageVersions = false)
        : m_languageVersions(languageVersions)
    {
    }

    // The next URL (absolute, as FileUrl gives it), its lastmod
    // (YYYY-MM-DD, or empty for none), and its language versions, each an
    // <xhtml:link rel="alternate" hreflang="..." href="..."/> in its "url"
    // after "loc" and "lastmod" (Google Search Central's localized versions
    // in a sitemap: every version, itself included, and x-default).
    void add(std::string_view url, std::string_view lastModified, std::span<const LanguageVersion> versions = {});

    // The files that list the URLs, in their order: sitemap.xml alone while
    // it keeps within both limits (a "urlset" of one "url" per URL, with its
    // "loc" and, when given, "lastmod"), else sitemap.xml as a
    // "sitemapindex" of the numbered files, each filled up to either limit
    // in turn; the index gives each file's absolute URL below `baseUrl` and,
    // where its URLs have dates, the latest of them. Each "url" is on a line
    // of its own. Values are XML-escaped. Without URLs sitemap.xml is an
    // empty urlset (which the protocol's schema does not take, though it
    // says truly that there is nothing to crawl). Throws std::length_error
    // for more URLs than an index of 50,000 files can list.
    std::vector<SitemapFile> finish(std::string_view baseUrl) &&;

private:
    std::vector<SitemapFile> m_parts;  // as sitemap-1.xml, ...
    std::vector<std::string> m_latest; // of each part's dates
    std::size_t m_inPart = 0;
    bool m_languageVersions;
};

// The text with &, ', ", < and > written as XML's entity references.
std::string XmlEscaped(std::string_view text);

// The URLs that a sitemap or a sitemap index lists: the text of each "loc"
// element, XML's five entity references and numeric ones in ASCII decoded,
// blanks around it dropped.
std::vector<std::string> SitemapLocations(std::string_view xml);
