// A site's accepted findings, so that an audit in front of a build reports
// only what is new: each finding named by its page, its code and, for a
// duplicate, the text it shares, for a language link, its URL (not by line, so that the baseline
// survives edits elsewhere in the page). The file is JSON:
//   {"findings": [{"page": "about.html", "code": "description-missing"},
//                 {"page": "a.html", "code": "duplicate-title", "value": "Home"}, ...]}
#pragma once

#include <compare>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct FindingId {
    std::string Page;
    std::string Code;
    std::string Value; // a duplicate's text, a language link's URL; empty for the other codes
    auto operator<=>(const FindingId&) const = default;
};

class Baseline {
public:
    // Reads FILE. Throws InputError, naming FILE, when it cannot be read or
    // is not such a document.
    static Baseline Read(const std::filesystem::path& file);

    // Whether the baseline holds the finding; each one it holds and is
    // asked about counts as still there.
    bool holds(const FindingId& finding);

    // How many of its findings no audit asked about: gone from the site.
    std::size_t gone() const { return m_findings.size() - m_seen.size(); }
    std::size_t size() const { return m_findings.size(); }

private:
    std::set<FindingId> m_findings;
    std::set<FindingId> m_seen;
};

// The baseline of these findings, as Baseline::Read reads it, in order.
std::string BaselineText(const std::set<FindingId>& findings);
