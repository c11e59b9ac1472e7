// Auditing a site's pages as a search result and a shared link show them:
// each page's title and description measured in pixels and cut where a
// result cuts them, and what keeps the page from showing well.
#pragma once

#include "compose/audit/cardimage.h"
#include "compose/audit/textwidth.h"
#include "compose/html/pagesnippet.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct AuditLimits {
    // A result's title line, Arial 20 px, and its description, two lines
    // of Arial 14 px taken as one of their joint width.
    double TitlePixels = 580;
    double DescriptionPixels = 920;
    // The generator window's writing tips.
    std::size_t TitleCharacters = 77;
    std::size_t DescriptionCharacters = 200;
    // The site's address, for the canonical URLs and breadcrumbs; none:
    // canonical URLs are compared by their paths.
    std::string BaseUrl;
    // The file names that stand for their folder, in URLs and breadcrumbs.
    std::vector<std::string> IndexFiles{"index.html", "index.htm"};
};

constexpr double TitlePixelSize = 20;
constexpr double DescriptionPixelSize = 14;

enum class FindingKind {
    TitleMissing,
    TitleEmpty,
    TitleCut,
    TitleLong,
    SeveralTitles,
    DuplicateTitle,
    DescriptionMissing,
    DescriptionEmpty,
    DescriptionCut,
    DescriptionLong,
    SeveralDescriptions,
    DuplicateDescription,
    NoIndex,
    Redirect,
    CanonicalMissing,
    CanonicalElsewhere,
    SeveralCanonicals,
    OpenGraphWithoutImage,
    OpenGraphImageRelative,
    EncodingUndeclared,
    SitemapListsExcluded,
    OpenGraphUrlNotCanonical,
    ViewportMissing,
    LangMissing,
    TitleShort,
    DescriptionShort,
    OpenGraphMissing,
    OpenGraphImageNotFound,
    OpenGraphImageSmall,
    LangInvalid,
    StructuredDataInvalid,
    TwitterImageRelative,
    TwitterImageNotFound,
    HreflangNoReturn,
};

// How much a finding matters, least first: a notice is worth knowing, a
// warning costs the page in results or on cards, an error keeps it from
// showing well at all.
enum class Severity { Notice, Warning, Error };

// Its name in --json, e.g. "title-cut".
std::string_view FindingCode(FindingKind kind);
Severity FindingSeverity(FindingKind kind);
// "notice", "warning", "error".
std::string_view SeverityName(Severity severity);
// What the user does about it.
std::string_view FindingAdvice(FindingKind kind);

struct Finding {
    FindingKind Kind;
    std::string Detail; // what was found, in a few words
};

// A title or a description as a result shows it.
struct MeasuredText {
    bool Present = false;
    std::string Text;
    std::size_t Characters = 0;
    double Pixels = 0;
    std::string Shown; // Text, or cut, ending in "…"
    bool Cut = false;
};

// A finding of one page that only the site's other pages show, with what
// tells it from the page's others of its code (a link's URL).
struct SiteFinding {
    std::string Page;
    Finding Found;
    std::string Value;
};

struct PageAudit {
    std::string Path; // below the site's folder, "/"-separated
    PageSnippet Snippet;
    MeasuredText Title, Description;
    std::vector<Finding> Findings; // duplicates only once the site is read
};

// Audits pages one at a time, and remembers of each only what the duplicates
// across the site need.
class SiteAudit {
public:
    // `root`, the site's folder, is where the images the pages name below it
    // are looked at; none: they are not.
    explicit SiteAudit(AuditLimits limits, const std::filesystem::path& root = {});

    // The audit of a page's bytes, at a path below the site: read in the
    // encoding that a browser settles for them.
    // The findings of duplicates come from duplicates().
    PageAudit audit(const std::string& path, std::string_view page);

    // Each title and each description that more than one page audited so
    // far has, with those pages in the order audited.
    struct Duplicate {
        FindingKind Kind; // DuplicateTitle or DuplicateDescription
        std::string Text;
        std::vector<std::string> Pages;
    };
    std::vector<Duplicate> duplicates() const;

    // Each link of a page audited so far to a language version of it, an
    // audited page too, that does not link back to the page: search engines
    // ignore a link that is not returned (Google Search Central, "Tell
    // Google about localized versions of your page"). Checked where the base
    // URL is known, in the order audited.
    std::vector<SiteFinding> unreturnedLanguageLinks() const;

    const AuditLimits& limits() const { return m_limits; }

    // The pages (paths below the site) that the site's sitemap lists: one of
    // them kept out of the index is a finding.
    void setSitemapPages(std::set<std::string> pages) { m_sitemapPages = std::move(pages); }

private:
    MeasuredText measure(const std::vector<std::string>& texts, double pixelSize, double maxPixels);

    AuditLimits m_limits;
    std::optional<SiteImages> m_images;
    TextMeasurer m_measurer;
    std::map<std::string, std::vector<std::string>> m_pagesByTitle;
    std::map<std::string, std::vector<std::string>> m_pagesByDescription;
    std::set<std::string> m_sitemapPages;
    // For the language links: every page's address, and the links of the
    // pages that have any, with the address each names.
    struct LanguageVersions {
        std::string Path, Address;
        std::vector<std::pair<LanguageLink, std::string>> Links;
    };
    std::set<std::string> m_addresses;
    std::vector<LanguageVersions> m_languageVersions;
};

// Whether a canonical href names the page at `path` below the site: compared
// as URLs resolved against the page's address, a file of one of the names
// `indexFiles` gives ("index.html") standing for its folder; without a base
// URL, by their paths alone.
bool CanonicalIsPage(std::string_view href, const std::string& path, std::string_view baseUrl,
                     const std::vector<std::string>& indexFiles);
