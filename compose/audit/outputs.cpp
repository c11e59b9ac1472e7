/*
 * Writes an audit to a C stream the caller supplies, either as aligned text rows or as one JSON
 * document. Findings go out page by page as they arrive, so no audit is held in memory; what needs
 * the whole site, such as shared titles, follows in finish(), which also flushes. The JSON is
 * complete only once finish() has run, after the last page. The tallies and the wording for
 * duplicates are built by free-standing code here, so that other outputs can use them too.
 */
#include "compose/audit/outputs.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

namespace {

// Every byte, or a system_error that says why not.
void Write(std::FILE* out, std::string_view text)
{
    // With an item size of 1 the result is a byte count, so a partial write is caught, and an
    // empty text compares 0 with 0 and passes.
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size())
        throw std::system_error(errno, std::generic_category(), "cannot write the audit");
}

void Flush(std::FILE* out)
{
    // The stream may buffer, so a full disk can show up here first, after every earlier write
    // seemed to succeed.
    if (std::fflush(out) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot write the audit");
}

// Prints rows in the order the findings come, without sorting, and counts those below the chosen
// severity instead of printing them.
class Table : public AuditOutput {
public:
    Table(std::FILE* out, const std::vector<std::string>& pages, Severity shown)
        : m_out(out)
        , m_shown(shown)
    {
        // The column width has to be known before the first row, because rows are not held back;
        // the page list is not used after this.
        for (const std::string& page : pages)
            m_pageWidth = std::max(m_pageWidth, page.size());
    }

    void page(const PageAudit& audit) override
    {
        for (const Finding& finding : audit.Findings)
            line(audit.Path, finding.Kind, finding.Detail);
    }

    // Each duplicate once, under its first page, naming the others: a
    // finding of each of its pages.
    void finish(const std::vector<SiteAudit::Duplicate>& duplicates,
                const std::vector<SiteFinding>& siteFindings) override
    {
        // Passing the number of pages makes a hidden duplicate count once per page, as
        // FindingCounts does. The first page is read unchecked, so a duplicate must have at least
        // one.
        for (const SiteAudit::Duplicate& duplicate : duplicates)
            line(duplicate.Pages.front(), duplicate.Kind, DuplicateDetail(duplicate, duplicate.Pages.front()),
                 duplicate.Pages.size());
        for (const SiteFinding& finding : siteFindings)
            line(finding.Page, finding.Found.Kind, finding.Found.Detail);
        if (m_hidden > 0)
            Write(m_out,
                  std::to_string(m_hidden) + (m_hidden == 1 ? " finding" : " findings") + " below "
                      + std::string(SeverityName(m_shown)) + " not shown\n");
        Flush(m_out);
    }

private:
    void line(const std::string& page, FindingKind kind, const std::string& detail, std::size_t findings = 1)
    {
        if (FindingSeverity(kind) < m_shown) {
            m_hidden += findings;
            return;
        }
        constexpr std::size_t CodeWidth = 22; // the longest code, and a space
        std::string text = page;
        // The longest listed path gets two spaces after it: with a longest path of 10 characters,
        // codes start after 12. A path longer than the listed ones still gets one space.
        text.resize(std::max(m_pageWidth + 2, page.size() + 1), ' ');
        text += FindingCode(kind);
        // Pads the code to 22 characters: "duplicate-title" has 15 and gets 7 spaces. Capping the
        // length at 21 leaves at least one space and keeps the unsigned subtraction from wrapping.
        text.resize(text.size() + CodeWidth - std::min(CodeWidth - 1, FindingCode(kind).size()), ' ');
        text += detail + ": " + std::string(FindingAdvice(kind)) + "\n";
        Write(m_out, text);
    }

    std::FILE* m_out;
    Severity m_shown;
    std::size_t m_hidden = 0;
    std::size_t m_pageWidth = 4;
};

nlohmann::json MeasuredJson(const MeasuredText& text)
{
    // An absent element becomes null, which a reader can tell from one that is present but empty.
    if (!text.Present)
        return nullptr;
    // Pixels are rounded to one decimal: 512.34 becomes 5123 tenths, then 512.3.
    return {{"text", text.Text},
            {"characters", text.Characters},
            {"pixels", std::round(text.Pixels * 10) / 10},
            {"shown", text.Shown},
            {"cut", text.Cut}};
}

nlohmann::json FindingJson(const Finding& finding)
{
    return {{"code", FindingCode(finding.Kind)},
            {"severity", SeverityName(FindingSeverity(finding.Kind))},
            {"detail", finding.Detail},
            {"advice", FindingAdvice(finding.Kind)}};
}

std::string Dumped(const nlohmann::json& json)
{
    // An indent of -1 keeps the value on one line. Invalid UTF-8 taken from a page is replaced,
    // where the default handler would throw and leave the document half written.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

class Json : public AuditOutput {
public:
    Json(std::FILE* out, const AuditLimits& limits)
        : m_out(out)
    {
        const nlohmann::json limitsJson = {{"titlePixels", limits.TitlePixels},
                                           {"descriptionPixels", limits.DescriptionPixels},
                                           {"titleCharacters", limits.TitleCharacters},
                                           {"descriptionCharacters", limits.DescriptionCharacters}};
        // The opening is written on construction, leaving the pages array open for page() to fill
        // and finish() to close.
        Write(m_out, "{\"limits\":" + Dumped(limitsJson) + ",\"pages\":[");
    }

    void page(const PageAudit& audit) override
    {
        m_counts.add(audit);
        nlohmann::json findings = nlohmann::json::array();
        for (const Finding& finding : audit.Findings)
            findings.push_back(FindingJson(finding));
        const nlohmann::json page = {{"path", audit.Path},
                                     {"title", MeasuredJson(audit.Title)},
                                     {"description", MeasuredJson(audit.Description)},
                                     {"findings", findings}};
        // The comma goes before every page but the first, since page() cannot know whether another
        // will follow.
        Write(m_out, (m_first ? "\n" : ",\n") + Dumped(page));
        m_first = false;
    }

    void finish(const std::vector<SiteAudit::Duplicate>& duplicates,
                const std::vector<SiteFinding>& siteFindings) override
    {
        m_counts.add(duplicates);
        m_counts.add(siteFindings);
        nlohmann::json siteFindingsJson = nlohmann::json::array();
        for (const SiteFinding& finding : siteFindings) {
            nlohmann::json found = FindingJson(finding.Found);
            found["path"] = finding.Page;
            siteFindingsJson.push_back(std::move(found));
        }
        // Duplicates and site findings get their own arrays because the pages' own entries have
        // already been written by now.
        nlohmann::json duplicatesJson = nlohmann::json::array();
        for (const SiteAudit::Duplicate& duplicate : duplicates)
            duplicatesJson.push_back({{"code", FindingCode(duplicate.Kind)},
                                      {"severity", SeverityName(FindingSeverity(duplicate.Kind))},
                                      {"text", duplicate.Text},
                                      {"pages", duplicate.Pages}});
        nlohmann::json counts = nlohmann::json::object();
        // Sums page, duplicate and site findings by code; a code that never occurred has no entry,
        // not a zero.
        for (const auto& [kind, count] : m_counts.byKind())
            counts[std::string(FindingCode(kind))] = count;
        Write(m_out,
              "\n],\"duplicates\":" + Dumped(duplicatesJson) + ",\"siteFindings\":" + Dumped(siteFindingsJson)
                  + ",\"findings\":" + Dumped(counts) + "}\n");
        Flush(m_out);
    }

private:
    std::FILE* m_out;
    bool m_first = true;
    FindingCounts m_counts;
};

} // namespace

std::string DuplicateDetail(const SiteAudit::Duplicate& duplicate, const std::string& page)
{
    return "\"" + duplicate.Text + "\", " + DuplicateOthers(duplicate, page);
}

std::string DuplicateOthers(const SiteAudit::Duplicate& duplicate, const std::string& page)
{
    // The first few, so that a text shared by hundreds of pages stays one
    // line.
    constexpr std::size_t Named = 5;
    std::string others;
    std::size_t count = 0;
    // The count goes on past the five named: for 8 pages, 7 others are counted, five named, and
    // "and 2 more" added. Testing for the page itself first keeps it from using up a place.
    for (const std::string& other : duplicate.Pages)
        if (other != page && count++ < Named)
            others += (others.empty() ? "" : ", ") + other;
    if (count > Named)
        others += " and " + std::to_string(count - Named) + " more";
    return "also on " + others;
}

void FindingCounts::add(const PageAudit& audit)
{
    for (const Finding& finding : audit.Findings)
        ++m_byKind[finding.Kind];
    m_total += audit.Findings.size();
}

void FindingCounts::add(const std::vector<SiteAudit::Duplicate>& duplicates)
{
    for (const SiteAudit::Duplicate& duplicate : duplicates) {
        // A text shared by three pages adds three findings, one for each page.
        m_byKind[duplicate.Kind] += duplicate.Pages.size();
        m_total += duplicate.Pages.size();
    }
}

void FindingCounts::add(const std::vector<SiteFinding>& siteFindings)
{
    for (const SiteFinding& finding : siteFindings)
        ++m_byKind[finding.Found.Kind];
    m_total += siteFindings.size();
}

std::size_t FindingCounts::atOrAbove(Severity severity) const
{
    std::size_t count = 0;
    for (const auto& [kind, findings] : m_byKind)
        if (FindingSeverity(kind) >= severity)
            count += findings;
    return count;
}

std::unique_ptr<AuditOutput> TerminalTable(std::FILE* out, const std::vector<std::string>& pages, Severity shown)
{
    return std::make_unique<Table>(out, pages, shown);
}

std::unique_ptr<AuditOutput> JsonOutput(std::FILE* out, const AuditLimits& limits)
{
    // The stream stays the caller's to close, and must outlive the returned object.
    return std::make_unique<Json>(out, limits);
}
