// The audit as one HTML page to work through: at the top the findings
// counted by severity and by code, each a link to its pages; then each page
// with findings, worst first, its search result and shared card as they
// would show beside its findings; the clean pages listed, collapsed, at the
// end. A filter by code and a search by path (a small inline script), and
// "report.html#CODE" opens it filtered. Self-contained: nothing fetched,
// whole without scripts; a page's og:image is shown when it names a file
// of the site of 4 MiB at most (each file embedded once, however many
// cards show it), its address otherwise.
#pragma once

#include "compose/audit/outputs.h"

#include <filesystem>
#include <memory>

// Holds the pages' audits, and writes FILE when the audit finishes, whole or
// not at all (SiteWriter).
std::unique_ptr<AuditOutput> HtmlReport(const std::filesystem::path& file, const std::filesystem::path& root,
                                        const AuditLimits& limits);
