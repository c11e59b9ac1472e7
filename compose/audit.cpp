#include "compose/audit.h"

#include "compose/pageencoding.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

struct FindingText {
    std::string_view Code;
    std::string_view Advice;
};

constexpr FindingText Texts[] = {
    {"title-missing", "add a title element to the page's head"},
    {"title-empty", "write the page's title"},
    {"title-cut", "shorten the title: a result shows only what fits its line"},
    {"title-long", "shorten the title to the writing tips' length"},
    {"several-titles", "keep one title element"},
    {"duplicate-title", "give each page a title of its own"},
    {"description-missing", "add a description meta tag"},
    {"description-empty", "write the page's description"},
    {"description-cut", "shorten the description: a result shows only what fits its two lines"},
    {"description-long", "shorten the description to the writing tips' length"},
    {"several-descriptions", "keep one description meta tag"},
    {"duplicate-description", "give each page a description of its own"},
    {"noindex", "take noindex out of the robots tag if the page should be found"},
    {"redirect", "link to the page it sends readers to instead, or redirect on the server"},
    {"canonical-missing", "add a link rel=\"canonical\" with the page's own address"},
    {"canonical-elsewhere", "point the canonical link at the page itself, unless it is a copy"},
    {"og-without-image", "add an og:image, which a shared link shows as its picture"},
};
static_assert(std::size(Texts) == static_cast<std::size_t>(FindingKind::OpenGraphWithoutImage) + 1,
              "a text for each finding");

// The findings of a title, or of a description.
struct TextKinds {
    FindingKind Missing, Empty, Cut, Long, Several;
};
constexpr TextKinds TitleKinds{FindingKind::TitleMissing, FindingKind::TitleEmpty, FindingKind::TitleCut,
                               FindingKind::TitleLong, FindingKind::SeveralTitles};
constexpr TextKinds DescriptionKinds{FindingKind::DescriptionMissing, FindingKind::DescriptionEmpty,
                                     FindingKind::DescriptionCut, FindingKind::DescriptionLong,
                                     FindingKind::SeveralDescriptions};

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string Pixels(double pixels)
{
    return std::to_string(static_cast<long>(pixels + 0.5)) + " px";
}

// A URL taken apart as far as comparing pages needs.
struct UrlParts {
    std::string Origin; // "scheme://host", lowered; empty when not given
    std::string Path;   // from its first "/", without query and fragment
};

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasScheme(std::string_view url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

UrlParts SplitAbsolute(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    UrlParts parts;
    const std::size_t authority = url.find("//");
    const std::size_t pathStart =
        authority == std::string_view::npos ? url.find(':') + 1 : url.find('/', authority + 2);
    parts.Origin = std::string(url.substr(0, pathStart));
    std::transform(parts.Origin.begin(), parts.Origin.end(), parts.Origin.begin(), AsciiLower);
    parts.Path = pathStart == std::string_view::npos ? "/" : std::string(url.substr(pathStart));
    return parts;
}

// A path with its "." and ".." segments resolved, and "index.html" (or .htm)
// at its end standing for its folder.
std::string NormalPath(std::string_view path)
{
    std::vector<std::string_view> segments;
    std::size_t at = 1;
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view segment = path.substr(at, end - at);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (segment != ".") {
            segments.push_back(segment);
        }
        if (end == path.size() && (segment == "." || segment == ".."))
            segments.emplace_back();
        at = end + 1;
    }
    if (!segments.empty() && (segments.back() == "index.html" || segments.back() == "index.htm"))
        segments.back() = {};
    std::string normal;
    for (std::string_view segment : segments)
        normal += "/" + std::string(segment);
    return normal.empty() ? "/" : normal;
}

std::string AsciiLowered(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), AsciiLower);
    return lowered;
}

bool IsPageFile(const std::filesystem::path& path, PageFiles kinds)
{
    const std::string extension = AsciiLowered(path.extension().string());
    if (extension == ".html" || extension == ".htm")
        return true;
    return kinds == PageFiles::HtmlAndXhtml && (extension == ".xhtml" || extension == ".xht");
}

} // namespace

std::string_view FindingCode(FindingKind kind)
{
    return Texts[static_cast<std::size_t>(kind)].Code;
}

std::string_view FindingAdvice(FindingKind kind)
{
    return Texts[static_cast<std::size_t>(kind)].Advice;
}

bool CanonicalIsPage(std::string_view href, const std::string& path, std::string_view baseUrl)
{
    UrlParts page = baseUrl.empty() ? UrlParts{} : SplitAbsolute(baseUrl);
    if (page.Path.empty() || page.Path.back() != '/')
        page.Path += '/';
    page.Path += path;

    // Whitespace around an attribute's URL is no part of it.
    while (!href.empty() && (href.front() == ' ' || href.front() == '\t' || href.front() == '\n'))
        href.remove_prefix(1);
    while (!href.empty() && (href.back() == ' ' || href.back() == '\t' || href.back() == '\n'))
        href.remove_suffix(1);
    UrlParts canonical;
    if (HasScheme(href)) {
        canonical = SplitAbsolute(href);
    } else if (href.substr(0, 2) == "//") {
        canonical = SplitAbsolute(std::string(page.Origin.substr(0, page.Origin.find(':') + 1)) + std::string(href));
    } else {
        canonical.Origin = page.Origin;
        href = href.substr(0, href.find_first_of("?#"));
        canonical.Path = href.substr(0, 1) == "/" ? std::string(href)
                                                  : page.Path.substr(0, page.Path.rfind('/') + 1) + std::string(href);
    }
    const bool sameOrigin = baseUrl.empty() || canonical.Origin == page.Origin;
    return sameOrigin && NormalPath(canonical.Path) == NormalPath(page.Path);
}

SiteAudit::SiteAudit(AuditLimits limits)
    : m_limits(std::move(limits))
{
}

MeasuredText SiteAudit::measure(const std::vector<std::string>& texts, double pixelSize, double maxPixels)
{
    MeasuredText measured;
    if (texts.empty())
        return measured;
    measured.Present = true;
    measured.Text = texts.front();
    measured.Characters = CharacterCount(measured.Text);
    CutText cut = CutToWidth(m_measurer, measured.Text, pixelSize, maxPixels);
    measured.Pixels = cut.Width;
    measured.Shown = std::move(cut.Shown);
    measured.Cut = cut.Cut;
    return measured;
}

PageAudit SiteAudit::audit(const std::string& path, std::string_view page)
{
    PageAudit audit;
    audit.Path = path;
    const PageEncoding encoding = SniffHtmlEncoding(page);
    audit.Snippet = ReadSnippet(DecodeToUtf8(page.substr(encoding.ByteOrderMarkLength), encoding.Name));
    const PageSnippet& snippet = audit.Snippet;
    audit.Title = measure(snippet.Titles, TitlePixelSize, m_limits.TitlePixels);
    audit.Description = measure(snippet.Descriptions, DescriptionPixelSize, m_limits.DescriptionPixels);

    std::vector<Finding>& findings = audit.Findings;
    const auto find = [&findings](FindingKind kind, std::string detail) {
        findings.push_back({kind, std::move(detail)});
    };
    const auto textFindings = [&](const MeasuredText& text, std::size_t count, double maxPixels,
                                  std::size_t maxCharacters, const TextKinds& kinds, std::string_view name) {
        if (!text.Present) {
            find(kinds.Missing, "no " + std::string(name));
            return;
        }
        if (text.Text.empty())
            find(kinds.Empty, "the " + std::string(name) + " is empty");
        if (text.Cut)
            find(kinds.Cut, Pixels(text.Pixels) + " over " + Pixels(maxPixels) + ", shown as " + Quoted(text.Shown));
        if (text.Characters > maxCharacters)
            find(kinds.Long, std::to_string(text.Characters) + " characters over " + std::to_string(maxCharacters));
        if (count > 1)
            find(kinds.Several, std::to_string(count) + " " + std::string(name) + "s");
    };
    textFindings(audit.Title, snippet.Titles.size(), m_limits.TitlePixels, m_limits.TitleCharacters, TitleKinds,
                 "title");
    textFindings(audit.Description, snippet.Descriptions.size(), m_limits.DescriptionPixels,
                 m_limits.DescriptionCharacters, DescriptionKinds, "description");
    if (snippet.NoIndex)
        find(FindingKind::NoIndex, "a robots meta tag with noindex");
    if (snippet.Refresh || snippet.RedirectScript)
        find(FindingKind::Redirect, snippet.Refresh ? "a meta refresh" : "a redirect script");
    if (!snippet.Canonical)
        find(FindingKind::CanonicalMissing, "no canonical link");
    else if (!CanonicalIsPage(*snippet.Canonical, path, m_limits.BaseUrl))
        find(FindingKind::CanonicalElsewhere, "canonical " + Quoted(*snippet.Canonical));
    if (snippet.OpenGraph && snippet.OpenGraphImage.empty())
        find(FindingKind::OpenGraphWithoutImage, "Open Graph tags without og:image");

    if (audit.Title.Present && !audit.Title.Text.empty())
        m_pagesByTitle[audit.Title.Text].push_back(path);
    if (audit.Description.Present && !audit.Description.Text.empty())
        m_pagesByDescription[audit.Description.Text].push_back(path);
    return audit;
}

std::vector<SiteAudit::Duplicate> SiteAudit::duplicates() const
{
    std::vector<Duplicate> found;
    for (const auto& [kind, index] : {std::pair{FindingKind::DuplicateTitle, &m_pagesByTitle},
                                      std::pair{FindingKind::DuplicateDescription, &m_pagesByDescription}})
        for (const auto& [text, pages] : *index)
            if (pages.size() > 1)
                found.push_back({kind, text, pages});
    return found;
}

std::vector<std::string> SitePages(const std::filesystem::path& root, PageFiles kinds)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(root, error))
        throw std::runtime_error(Quoted(root.string()) + " is not a folder");
    std::vector<std::string> pages;
    // Without follow_directory_symlink, a link to a folder is listed, not
    // entered; links to files are left out below.
    fs::recursive_directory_iterator entry(root, fs::directory_options::none, error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const fs::file_status status = entry->symlink_status(error);
        if (error)
            break;
        if (fs::is_regular_file(status) && IsPageFile(entry->path(), kinds))
            pages.push_back(entry->path().lexically_relative(root).generic_string());
    }
    if (error)
        throw std::runtime_error("cannot read the folder " + Quoted(root.string()) + ": " + error.message());
    std::sort(pages.begin(), pages.end());
    return pages;
}
