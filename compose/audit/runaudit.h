// metatag-compose audit: every HTML and XHTML page below a folder audited, the
// findings written to standard output as a table or JSON, and an HTML report
// on request.
#pragma once

#include "compose/audit/siteaudit.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct AuditRequest {
    std::filesystem::path Root;
    AuditLimits Limits;
    bool Json = false;
    std::filesystem::path Report; // none when empty
    // The least severity that fails the audit (status 3), and that the
    // table lists; the older --audit form fails on every finding.
    Severity FailOn = Severity::Warning;
    std::vector<std::string> Exclude;    // globs of pages not audited (as sections take them)
    std::filesystem::path Baseline;      // findings not reported; none when empty
    std::filesystem::path WriteBaseline; // where this audit's findings go; none when empty
};

struct AuditOutcome {
    std::size_t Pages = 0;
    std::size_t Findings = 0;   // duplicates counted on each of their pages
    std::size_t Failing = 0;    // of those, at or above FailOn
    std::size_t Unreadable = 0; // pages that could not be read, each told on standard error
};

// Throws std::runtime_error when ROOT cannot be read, InputError for a
// baseline that cannot be read, std::system_error when an output cannot be
// written. With a baseline, one line on standard error says how many of its
// findings are gone.
AuditOutcome RunAudit(const AuditRequest& request);
