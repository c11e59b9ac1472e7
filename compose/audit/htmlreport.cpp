#include "compose/audit/htmlreport.h"

#include "compose/files/pagefolder.h"
#include "compose/files/sitewriter.h"
#include "compose/html/htmlescape.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <system_error>

namespace {

using namespace std::string_view_literals;

constexpr std::size_t LargestEmbeddedImage = 4 << 20;

std::string Base64(std::string_view bytes)
{
    constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const auto byte = [&](std::size_t index) {
            return index < bytes.size() ? static_cast<unsigned char>(bytes[index]) : 0u;
        };
        const unsigned int group = byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
        encoded += Digits[group >> 18 & 63];
        encoded += Digits[group >> 12 & 63];
        encoded += at + 1 < bytes.size() ? Digits[group >> 6 & 63] : '=';
        encoded += at + 2 < bytes.size() ? Digits[group & 63] : '=';
    }
    return encoded;
}

std::string_view ImageType(const std::string& path)
{
    constexpr std::array<std::pair<std::string_view, std::string_view>, 6> types{{{".png", "image/png"},
                                                                                  {".jpg", "image/jpeg"},
                                                                                  {".jpeg", "image/jpeg"},
                                                                                  {".gif", "image/gif"},
                                                                                  {".webp", "image/webp"},
                                                                                  {".svg", "image/svg+xml"}}};
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : types)
        if (extension == known)
            return type;
    return {};
}

// The path that the site is served at, ending in "/": that of its address
// ("/shop/" for https://example.com/shop), or "/" without one.
std::string SitePath(std::string_view baseUrl)
{
    const std::size_t authority = baseUrl.find("://");
    const std::size_t start = authority == std::string_view::npos ? authority : baseUrl.find('/', authority + 3);
    std::string path = start == std::string_view::npos
        ? "/"
        : std::string(baseUrl.substr(start, baseUrl.find_first_of("?#", start) - start));
    if (path.back() != '/')
        path += '/';
    return path;
}

// A site file that an image URL of a page names, "/"-separated below the
// site, or "" when it names none (another site, or a path out of it). A
// path from the host's root names one only below `sitePath`.
std::string SiteFileOf(std::string_view url, const std::string& page, std::string_view sitePath)
{
    if (url.empty() || url.find("://") != std::string_view::npos || url.substr(0, 2) == "//"
        || url.substr(0, 5) == "data:")
        return {};
    url = url.substr(0, url.find_first_of("?#"));
    if (url.front() == '/' && !url.starts_with(sitePath))
        return {};
    const std::string joined = url.front() == '/' ? std::string(url.substr(sitePath.size()))
                                                  : page.substr(0, page.rfind('/') + 1) + std::string(url);
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= joined.size()) {
        const std::size_t end = std::min(joined.find('/', at), joined.size());
        const std::string part = joined.substr(at, end - at);
        if (part == "..") {
            if (parts.empty())
                return {};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string file;
    for (const std::string& part : parts)
        file += (file.empty() ? "" : "/") + part;
    return file;
}

constexpr std::string_view Style = R"(
body { font-family: Arial, "Liberation Sans", sans-serif; margin: 24px; color: #202124; background: #fff; }
h1 { font-size: 22px; margin: 0 0 4px; }
.summary { color: #5f6368; margin: 0 0 20px; }
.summary li { display: inline; margin-right: 14px; }
ul.summary { padding: 0; }
.page { display: flex; gap: 32px; border-top: 1px solid #dadce0; padding: 18px 0; }
.views { flex: 0 0 620px; }
.path { font: bold 13px monospace; margin-bottom: 8px; }
.result { width: 600px; margin-bottom: 14px; }
.crumb { font-size: 14px; color: #4d5156; white-space: nowrap; overflow: hidden; }
.title { font-size: 20px; line-height: 26px; color: #1a0dab; white-space: nowrap; }
.description { font-size: 14px; line-height: 22px; color: #4d5156; }
.card { width: 500px; border: 1px solid #dadce0; border-radius: 8px; overflow: hidden; }
.card img { display: block; width: 500px; height: 262px; object-fit: cover; }
.card .noimage { height: 72px; }
.card .noimage { background: #e8eaed; color: #5f6368; font-size: 13px; display: flex; align-items: center; width: 500px;
  justify-content: center; text-align: center; padding: 0 16px; box-sizing: border-box; }
.card .text { padding: 10px 12px; }
.card .site { font-size: 12px; color: #5f6368; text-transform: uppercase; }
.card .cardtitle { font-size: 16px; font-weight: bold; overflow: hidden; white-space: nowrap;
  text-overflow: ellipsis; }
.card .carddescription { font-size: 14px; color: #5f6368; overflow: hidden; white-space: nowrap;
  text-overflow: ellipsis; }
.findings { flex: 1; font-size: 14px; }
.findings li { margin-bottom: 8px; }
.findings .code { font: bold 13px monospace; color: #b3261e; }
.findings .none { color: #188038; }
.missing { color: #b3261e; font-style: italic; }
)";

class Report : public AuditOutput {
public:
    Report(std::filesystem::path file, std::filesystem::path root, const AuditLimits& limits)
        : m_file(std::move(file))
        , m_root(std::move(root))
        , m_limits(limits)
    {
        m_site = m_limits.BaseUrl.empty() ? m_root.filename().string() : SiteName(m_limits.BaseUrl);
        m_sitePath = SitePath(m_limits.BaseUrl);
        if (m_site.empty())
            m_site = std::filesystem::absolute(m_root).lexically_normal().parent_path().filename().string();
    }

    void page(const PageAudit& audit) override
    {
        m_counts.add(audit);
        m_audits.push_back(audit);
    }

    void finish(const std::vector<SiteAudit::Duplicate>& duplicates) override
    {
        m_counts.add(duplicates);
        std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Audit of "
            + EscapedForHtml(m_site) + "</title>\n<style>" + std::string(Style) + "</style>\n</head>\n<body>\n";
        html += "<h1>Audit of " + EscapedForHtml(m_site) + "</h1>\n<p class=\"summary\">"
            + std::to_string(m_audits.size()) + " pages, " + std::to_string(m_counts.total())
            + " findings. Titles cut at " + std::to_string(static_cast<int>(m_limits.TitlePixels))
            + " px, descriptions at " + std::to_string(static_cast<int>(m_limits.DescriptionPixels))
            + " px.</p>\n<ul class=\"summary\">";
        for (const auto& [kind, count] : m_counts.byKind())
            html += "<li><span class=\"code\">" + std::string(FindingCode(kind)) + "</span> " + std::to_string(count)
                + "</li>";
        html += "</ul>\n";
        if (!duplicates.empty()) {
            html += "<section class=\"duplicates\"><h2>Duplicates</h2><ul>\n";
            for (const SiteAudit::Duplicate& duplicate : duplicates) {
                html += "<li><span class=\"code\">" + std::string(FindingCode(duplicate.Kind)) + "</span> \""
                    + EscapedForHtml(duplicate.Text) + "\" on ";
                for (std::size_t index = 0; index < duplicate.Pages.size(); ++index)
                    html += (index ? ", " : "") + EscapedForHtml(duplicate.Pages[index]);
                html += "</li>\n";
            }
            html += "</ul></section>\n";
        }
        // Each page's duplicates beside its other findings, and the pages
        // with findings first.
        std::map<std::string, std::vector<Finding>> duplicatesByPage;
        for (const SiteAudit::Duplicate& duplicate : duplicates)
            for (const std::string& page : duplicate.Pages)
                duplicatesByPage[page].push_back({duplicate.Kind, DuplicateDetail(duplicate, page)});
        for (PageAudit& audit : m_audits)
            if (const auto found = duplicatesByPage.find(audit.Path); found != duplicatesByPage.end())
                audit.Findings.insert(audit.Findings.end(), found->second.begin(), found->second.end());
        std::stable_partition(m_audits.begin(), m_audits.end(),
                              [](const PageAudit& audit) { return !audit.Findings.empty(); });
        for (const PageAudit& audit : m_audits)
            html += Section(audit);
        html += "</body>\n</html>\n";

        WriteWholeFile(m_file, html);
    }

private:
    static std::string SiteName(std::string_view url)
    {
        const std::size_t start = url.find("://");
        url = start == std::string_view::npos ? url : url.substr(start + 3);
        return std::string(url.substr(0, url.find('/')));
    }

    std::string Breadcrumb(const std::string& path) const
    {
        std::string crumb = EscapedForHtml(m_site);
        std::size_t at = 0;
        while (at < path.size()) {
            const std::size_t end = std::min(path.find('/', at), path.size());
            const std::string_view part = std::string_view(path).substr(at, end - at);
            const std::vector<std::string>& indexFiles = m_limits.IndexFiles;
            if (!(end == path.size() && std::find(indexFiles.begin(), indexFiles.end(), part) != indexFiles.end()))
                crumb += " &#8250; " + EscapedForHtml(part);
            at = end + 1;
        }
        return crumb;
    }

    std::string Image(const PageAudit& audit) const
    {
        const std::string& url = audit.Snippet.OpenGraphImage;
        if (url.empty())
            return "<div class=\"noimage\">No og:image</div>";
        const std::string file = SiteFileOf(url, audit.Path, m_sitePath);
        const std::string_view type = ImageType(file);
        if (!file.empty() && !type.empty()) {
            try {
                const std::string bytes = ReadFileBelow(m_root, file);
                if (bytes.size() <= LargestEmbeddedImage)
                    return "<img alt=\"\" src=\"data:" + std::string(type) + ";base64," + Base64(bytes) + "\">";
            } catch (const std::system_error&) {
                // Shown by its address, as one of another site is.
            }
        }
        return "<div class=\"noimage\">Image " + EscapedForHtml(url) + " (not in the site)</div>";
    }

    std::string Section(const PageAudit& audit) const
    {
        const auto shown = [](const MeasuredText& text, std::string_view what) {
            return text.Present && !text.Text.empty() ? EscapedForHtml(text.Shown)
                                                      : "<span class=\"missing\">No " + std::string(what) + "</span>";
        };
        const PageSnippet& snippet = audit.Snippet;
        const std::string cardTitle = !snippet.OpenGraphTitle.empty() ? snippet.OpenGraphTitle : audit.Title.Text;
        const std::string cardDescription =
            !snippet.OpenGraphDescription.empty() ? snippet.OpenGraphDescription : audit.Description.Text;
        std::string html = "<section class=\"page\">\n<div class=\"views\">\n<div class=\"path\">"
            + EscapedForHtml(audit.Path) + "</div>\n<div class=\"result\"><div class=\"crumb\">"
            + Breadcrumb(audit.Path) + "</div><div class=\"title\">" + shown(audit.Title, "title")
            + "</div><div class=\"description\">" + shown(audit.Description, "description")
            + "</div></div>\n<div class=\"card\">" + Image(audit) + "<div class=\"text\"><div class=\"site\">"
            + EscapedForHtml(m_site) + "</div><div class=\"cardtitle\">" + EscapedForHtml(cardTitle)
            + "</div><div class=\"carddescription\">" + EscapedForHtml(cardDescription)
            + "</div></div></div>\n</div>\n<ul class=\"findings\">";
        if (audit.Findings.empty())
            html += "<li class=\"none\">No findings</li>";
        for (const Finding& finding : audit.Findings)
            html += "<li><span class=\"code\">" + std::string(FindingCode(finding.Kind)) + "</span> "
                + EscapedForHtml(finding.Detail) + ": " + EscapedForHtml(FindingAdvice(finding.Kind)) + "</li>";
        return html + "</ul>\n</section>\n";
    }

    std::filesystem::path m_file;
    std::filesystem::path m_root;
    AuditLimits m_limits;
    std::string m_site;
    std::string m_sitePath; // where the site is served, "/" without a base URL
    FindingCounts m_counts;
    std::vector<PageAudit> m_audits;
};

} // namespace

std::unique_ptr<AuditOutput> HtmlReport(const std::filesystem::path& file, const std::filesystem::path& root,
                                        const AuditLimits& limits)
{
    return std::make_unique<Report>(file, root, limits);
}
