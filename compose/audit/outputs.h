// Where an audit's results go: a table for the terminal, JSON for scripts,
// an HTML report to look at. Each takes the pages as they are audited, then
// what only the whole site shows (the duplicates, and the findings of pages
// that their links to others give): the table and the JSON hold none of the
// site's pages in memory (the report holds them until it is written).
#pragma once

#include "compose/audit/siteaudit.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AuditOutput {
public:
    virtual ~AuditOutput() = default;
    virtual void page(const PageAudit& audit) = 0;
    // Throws std::system_error when the output cannot be written.
    virtual void finish(const std::vector<SiteAudit::Duplicate>& duplicates,
                        const std::vector<SiteFinding>& siteFindings) = 0;
};

// How many pages have each finding, duplicates counted on each of their pages.
class FindingCounts {
public:
    void add(const PageAudit& audit);
    void add(const std::vector<SiteAudit::Duplicate>& duplicates);
    void add(const std::vector<SiteFinding>& siteFindings);
    std::size_t total() const { return m_total; }
    // How many are of that severity or above.
    std::size_t atOrAbove(Severity severity) const;
    const std::map<FindingKind, std::size_t>& byKind() const { return m_byKind; }

private:
    std::map<FindingKind, std::size_t> m_byKind;
    std::size_t m_total = 0;
};

// What a page's duplicate finding says: the text, and the other pages (the
// first five, then how many more).
std::string DuplicateDetail(const SiteAudit::Duplicate& duplicate, const std::string& page);
// Its other pages alone, "also on a.html, b.html and 2 more": where the
// text stands beside it.
std::string DuplicateOthers(const SiteAudit::Duplicate& duplicate, const std::string& page);

// One line per finding at or above `shown`: the page, the finding's code,
// what was found and what to do; the page column as wide as the longest of
// `pages`. A duplicate is one line, under its first page, naming the others.
// A last line counts the findings below it, where there are any.
std::unique_ptr<AuditOutput> TerminalTable(std::FILE* out, const std::vector<std::string>& pages,
                                           Severity shown = Severity::Notice);

// One JSON document, as metatag-compose.schema.json's "audit" describes it.
std::unique_ptr<AuditOutput> JsonOutput(std::FILE* out, const AuditLimits& limits);
