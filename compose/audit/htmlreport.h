// The audit as one HTML page to look at: each page's search result and
// shared card as they would show, beside its findings, pages with findings
// first. Self-contained: no script, nothing fetched; a page's og:image is
// shown when it is a file of the site of 4 MiB at most, its address
// otherwise.
#pragma once

#include "compose/audit/outputs.h"

#include <filesystem>
#include <memory>

// Holds the pages' audits, and writes FILE when the audit finishes, whole or
// not at all (SiteWriter).
std::unique_ptr<AuditOutput> HtmlReport(const std::filesystem::path& file, const std::filesystem::path& root,
                                        const AuditLimits& limits);
