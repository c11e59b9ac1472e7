#include "compose/audit/htmlreport.h"

#include "compose/audit/reportassets.h"
#include "compose/audit/reportimage.h"
#include "compose/files/sitewriter.h"
#include "compose/html/htmlescape.h"
#include "compose/sitefile/weburl.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace {

constexpr std::size_t LargestEmbeddedImage = 4 << 20;

constexpr std::array<Severity, 3> WorstFirst{Severity::Error, Severity::Warning, Severity::Notice};

// "3 errors", "1 warning".
std::string Counted(std::size_t count, std::string_view what)
{
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

// The host of an address, and the parts of its path: "shop.example",
// "shop" for https://shop.example/shop/.
std::vector<std::string> SiteParts(std::string_view url)
{
    const std::size_t start = url.find("://");
    url = start == std::string_view::npos ? url : url.substr(start + 3);
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= url.size()) {
        const std::size_t end = std::min(url.find('/', at), url.size());
        if (end > at)
            parts.emplace_back(url.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// A page's findings, worst first: how bad the worst is, and how many.
struct PageRank {
    Severity Worst = Severity::Notice;
    std::size_t Findings = 0;
};

PageRank RankOf(const PageAudit& audit)
{
    PageRank rank;
    for (const Finding& finding : audit.Findings)
        rank.Worst = std::max(rank.Worst, FindingSeverity(finding.Kind));
    rank.Findings = audit.Findings.size();
    return rank;
}

class Report : public AuditOutput {
public:
    Report(std::filesystem::path file, std::filesystem::path root, const AuditLimits& limits)
        : m_file(std::move(file))
        , m_root(std::move(root))
        , m_limits(limits)
    {
        m_siteParts = SiteParts(m_limits.BaseUrl);
        if (m_siteParts.empty())
            m_siteParts.push_back(m_root.filename().string());
        if (m_siteParts.front().empty())
            m_siteParts.front() =
                std::filesystem::absolute(m_root).lexically_normal().parent_path().filename().string();
        m_site = m_siteParts.front();
        // Without a base URL, each page is linked as a file, from the
        // report's folder.
        const std::filesystem::path reportFolder = std::filesystem::absolute(m_file).parent_path();
        m_rootFromReport = std::filesystem::absolute(m_root).lexically_normal().lexically_relative(reportFolder);
    }

    void page(const PageAudit& audit) override { m_audits.push_back(audit); }

    void finish(const std::vector<SiteAudit::Duplicate>& duplicates,
                const std::vector<SiteFinding>& siteFindings) override
    {
        // Each page's duplicates and links to others beside its other
        // findings; a duplicate names the other pages, its text being the
        // page's own, shown above them.
        std::map<std::string, std::vector<Finding>> siteWideByPage;
        for (const SiteAudit::Duplicate& duplicate : duplicates)
            for (const std::string& page : duplicate.Pages)
                siteWideByPage[page].push_back({duplicate.Kind, DuplicateOthers(duplicate, page)});
        for (const SiteFinding& finding : siteFindings)
            siteWideByPage[finding.Page].push_back(finding.Found);
        for (PageAudit& audit : m_audits) {
            if (const auto found = siteWideByPage.find(audit.Path); found != siteWideByPage.end())
                audit.Findings.insert(audit.Findings.end(), found->second.begin(), found->second.end());
            std::stable_sort(audit.Findings.begin(), audit.Findings.end(), [](const Finding& a, const Finding& b) {
                return FindingSeverity(a.Kind) > FindingSeverity(b.Kind);
            });
        }
        // The worst pages first, the clean ones at the end; otherwise in the
        // order audited.
        std::stable_sort(m_audits.begin(), m_audits.end(), [](const PageAudit& a, const PageAudit& b) {
            const PageRank first = RankOf(a), second = RankOf(b);
            if ((first.Findings == 0) != (second.Findings == 0))
                return second.Findings == 0;
            if (first.Worst != second.Worst)
                return first.Worst > second.Worst;
            return first.Findings > second.Findings;
        });
        const auto firstClean = std::find_if(m_audits.begin(), m_audits.end(),
                                             [](const PageAudit& audit) { return audit.Findings.empty(); });

        std::string sections;
        std::set<std::string> anchored; // the codes and severities whose first page holds their anchor
        for (auto audit = m_audits.begin(); audit != firstClean; ++audit)
            sections += Section(*audit, anchored);
        // Each picture once, in the style sheet, however many cards show it.
        std::string pictures;
        for (std::size_t index = 0; index < m_pictures.size(); ++index)
            pictures +=
                ".picture" + std::to_string(index) + " { background-image: url(\"" + m_pictures[index] + "\"); }\n";

        std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                           "<title>Audit of "
            + EscapedForHtmlText(m_site) + "</title>\n<style>" + ReportStyle(KindsWorstFirst(), m_site) + pictures
            + "</style>\n</head>\n<body>\n";
        html += Summary(static_cast<std::size_t>(firstClean - m_audits.begin()));
        html += "<main>\n" + sections + "</main>\n";
        if (firstClean != m_audits.end()) {
            html += "<details class=\"clean\"><summary>"
                + Counted(static_cast<std::size_t>(m_audits.end() - firstClean), "page")
                + " without findings</summary>\n<ul>\n";
            for (auto audit = firstClean; audit != m_audits.end(); ++audit)
                html += "<li><a href=\"" + EscapedForHtml(PageUrl(audit->Path)) + "\">"
                    + EscapedForHtmlText(audit->Path) + "</a></li>\n";
            html += "</ul>\n</details>\n";
        }
        html += "<script>" + ReportScript(KindsWorstFirst()) + "</script>\n</body>\n</html>\n";

        WriteWholeFile(m_file, html);
    }

private:
    // The counts at the top, each a link to its pages, and the filter.
    std::string Summary(std::size_t pagesWithFindings) const
    {
        std::map<FindingKind, std::size_t> findingsByKind;
        std::map<FindingKind, std::size_t> pagesByKind;
        std::map<Severity, std::size_t> findingsBySeverity, pagesBySeverity;
        std::size_t findings = 0;
        for (const PageAudit& audit : m_audits) {
            std::set<FindingKind> kinds;
            std::set<Severity> severities;
            for (const Finding& finding : audit.Findings) {
                ++findingsByKind[finding.Kind];
                ++findingsBySeverity[FindingSeverity(finding.Kind)];
                kinds.insert(finding.Kind);
                severities.insert(FindingSeverity(finding.Kind));
            }
            for (FindingKind kind : kinds)
                ++pagesByKind[kind];
            for (Severity severity : severities)
                ++pagesBySeverity[severity];
            findings += audit.Findings.size();
        }

        std::string html = "<header>\n<h1>Audit of " + EscapedForHtmlText(m_site) + "</h1>\n<p class=\"overview\">"
            + Counted(m_audits.size(), "page") + ": " + std::to_string(pagesWithFindings) + " with "
            + Counted(findings, "finding") + ", " + std::to_string(m_audits.size() - pagesWithFindings)
            + " without. Titles cut at " + std::to_string(static_cast<int>(m_limits.TitlePixels))
            + " px, descriptions at " + std::to_string(static_cast<int>(m_limits.DescriptionPixels))
            + " px.</p>\n<nav class=\"counts\">\n<div><h2>By severity</h2><ul class=\"severities\">\n";
        for (Severity severity : WorstFirst) {
            const std::string name(SeverityName(severity));
            const std::size_t count = findingsBySeverity[severity];
            html += "<li class=\"" + name + "\">" + (count ? "<a href=\"#" + name + "\">" : "<span>")
                + "<span class=\"code\">" + name + "</span> <span class=\"count\">" + std::to_string(count)
                + "</span> on <span class=\"pages\">" + Counted(pagesBySeverity[severity], "page") + "</span>"
                + (count ? "</a>" : "</span>") + "</li>\n";
        }
        html += "</ul></div>\n<div><h2>By code</h2><ul class=\"codes\">\n";
        const std::vector<FindingKind> kinds = KindsWorstFirst();
        for (FindingKind kind : kinds) {
            const std::string code(FindingCode(kind));
            html += "<li class=\"" + std::string(SeverityName(FindingSeverity(kind))) + "\"><a href=\"#" + code
                + "\"><span class=\"code\">" + code + "</span> <span class=\"count\">"
                + std::to_string(findingsByKind[kind]) + "</span> on <span class=\"pages\">"
                + Counted(pagesByKind[kind], "page") + "</span></a>: " + EscapedForHtmlText(FindingAdvice(kind))
                + "</li>\n";
        }
        html += "</ul></div>\n</nav>\n</header>\n";

        html += "<form id=\"filter\" hidden><label>Finding <select id=\"filter-code\"><option value=\"\">all</option>";
        for (Severity severity : WorstFirst)
            if (findingsBySeverity[severity])
                html += "<option value=\"" + std::string(SeverityName(severity)) + "\">every "
                    + std::string(SeverityName(severity)) + "</option>";
        for (FindingKind kind : kinds)
            html += "<option value=\"" + std::string(FindingCode(kind)) + "\">" + std::string(FindingCode(kind))
                + "</option>";
        html += "</select></label> <label>Path <input id=\"filter-path\" type=\"search\" "
                "placeholder=\"part of a path\"></label> <output id=\"filter-shown\"></output></form>\n";
        return html;
    }

    // The codes found, of the worst severity first, each severity's in the
    // order of the table and the JSON.
    std::vector<FindingKind> KindsWorstFirst() const
    {
        std::set<FindingKind> found;
        for (const PageAudit& audit : m_audits)
            for (const Finding& finding : audit.Findings)
                found.insert(finding.Kind);
        std::vector<FindingKind> kinds;
        for (Severity severity : WorstFirst)
            for (FindingKind kind : found)
                if (FindingSeverity(kind) == severity)
                    kinds.push_back(kind);
        return kinds;
    }

    // The page's address: under the base URL, or its file from the report.
    std::string PageUrl(const std::string& path) const
    {
        if (!m_limits.BaseUrl.empty()) {
            const std::vector<std::string_view> indexFiles(m_limits.IndexFiles.begin(), m_limits.IndexFiles.end());
            return FileUrl(m_limits.BaseUrl, path, indexFiles);
        }
        // FileUrl's percent-encoding of each part, on a base taken off again.
        constexpr std::string_view Base = "http://report/";
        return FileUrl(Base, (m_rootFromReport / path).generic_string(), {}).substr(Base.size());
    }

    std::string Breadcrumb(const std::string& path) const
    {
        std::string crumb;
        for (const std::string& part : m_siteParts)
            crumb += (crumb.empty() ? "" : " › ") + EscapedForHtmlText(part);
        std::size_t at = 0;
        while (at < path.size()) {
            const std::size_t end = std::min(path.find('/', at), path.size());
            const std::string_view part = std::string_view(path).substr(at, end - at);
            const std::vector<std::string>& indexFiles = m_limits.IndexFiles;
            if (!(end == path.size() && std::find(indexFiles.begin(), indexFiles.end(), part) != indexFiles.end()))
                crumb += " › " + EscapedForHtmlText(part);
            at = end + 1;
        }
        return crumb;
    }

    // The card's picture: one of the style sheet's pictures, each a file
    // of the site embedded once.
    std::string Image(const PageAudit& audit)
    {
        const std::string& url = audit.Snippet.OpenGraphImage;
        if (url.empty())
            return "<div class=\"noimage\">No og:image</div>";
        if (const std::optional<std::string> file = SiteFileOf(url, audit.Path, m_limits.BaseUrl))
            if (const std::optional<std::size_t> picture = PictureOf(*file))
                return "<div class=\"picture picture" + std::to_string(*picture) + "\"></div>";
        return "<div class=\"noimage\">Image " + EscapedForHtmlText(url) + " (not in the site)</div>";
    }

    // The picture that a file of the site is in the style sheet, read once;
    // nothing for one that cannot be embedded.
    std::optional<std::size_t> PictureOf(const std::string& file)
    {
        const auto [known, added] = m_pictureOfFile.try_emplace(file);
        if (added) {
            if (std::optional<std::string> data = ImageDataUrl(m_root, file, LargestEmbeddedImage)) {
                known->second = m_pictures.size();
                m_pictures.push_back(std::move(*data));
            }
        }
        return known->second;
    }

    // A page with findings. The first page of each code and severity holds
    // an element of that id, which a link to "#CODE" goes to where scripts
    // are off.
    std::string Section(const PageAudit& audit, std::set<std::string>& anchored)
    {
        const auto shown = [](const MeasuredText& text, std::string_view what) {
            return text.Present && !text.Text.empty() ? EscapedForHtmlText(text.Shown)
                                                      : "<span class=\"missing\">No " + std::string(what) + "</span>";
        };
        std::string anchors;
        for (const Finding& finding : audit.Findings)
            for (const std::string_view code : {FindingCode(finding.Kind), SeverityName(FindingSeverity(finding.Kind))})
                if (anchored.insert(std::string(code)).second)
                    anchors += "<span id=\"" + std::string(code) + "\"></span>";
        const PageSnippet& snippet = audit.Snippet;
        const std::string cardTitle = !snippet.OpenGraphTitle.empty() ? snippet.OpenGraphTitle : audit.Title.Text;
        const std::string cardDescription =
            !snippet.OpenGraphDescription.empty() ? snippet.OpenGraphDescription : audit.Description.Text;
        // The script reads the page's path from its heading's link, and its
        // codes from its findings' classes.
        std::string html = "<section class=\"page\"><h2>" + anchors + "<a href=\"" + EscapedForHtml(PageUrl(audit.Path))
            + "\">" + EscapedForHtmlText(audit.Path) + "</a></h2>\n<div class=\"views\"><div class=\"result\"><cite>"
            + Breadcrumb(audit.Path) + "</cite><h3>" + shown(audit.Title, "title") + "</h3><p>"
            + shown(audit.Description, "description") + "</p></div>\n<div class=\"card\">" + Image(audit)
            + "<div class=\"text\"><h3>" + EscapedForHtmlText(cardTitle) + "</h3><p>"
            + EscapedForHtmlText(cardDescription) + "</p></div></div></div>\n<ul class=\"findings\">";
        // What to do about each comes after it from the style sheet.
        for (const Finding& finding : audit.Findings)
            html += "<li class=\"" + std::string(FindingCode(finding.Kind)) + "\"><b>"
                + std::string(FindingCode(finding.Kind)) + "</b> " + EscapedForHtmlText(finding.Detail) + "</li>";
        return html + "</ul>\n</section>\n";
    }

    std::filesystem::path m_file;
    std::filesystem::path m_root;
    AuditLimits m_limits;
    std::vector<std::string> m_siteParts; // the breadcrumb's start: the host, and the base URL's path
    std::string m_site;                   // the host, or ROOT's name without a base URL
    std::filesystem::path m_rootFromReport;
    std::vector<PageAudit> m_audits;
    std::map<std::string, std::optional<std::size_t>> m_pictureOfFile; // files of the site, read or not embedded
    std::vector<std::string> m_pictures;                               // their data: URLs
};

} // namespace

std::unique_ptr<AuditOutput> HtmlReport(const std::filesystem::path& file, const std::filesystem::path& root,
                                        const AuditLimits& limits)
{
    return std::make_unique<Report>(file, root, limits);
}
