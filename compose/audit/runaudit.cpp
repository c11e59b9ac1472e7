#include "compose/audit/runaudit.h"

#include "compose/audit/htmlreport.h"
#include "compose/audit/outputs.h"
#include "compose/files/pagefolder.h"
#include "compose/files/sitewriter.h"
#include "compose/html/headmerge.h"
#include "compose/messages/quoting.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <system_error>
#include <vector>

AuditOutcome RunAudit(const AuditRequest& request)
{
    const std::vector<std::string> pages = SitePages(request.Root);
    SiteAudit site(request.Limits);
    std::vector<std::unique_ptr<AuditOutput>> outputs;
    outputs.push_back(request.Json ? JsonOutput(stdout, request.Limits) : TerminalTable(stdout, pages, request.FailOn));
    if (!request.Report.empty())
        outputs.push_back(HtmlReport(request.Report, request.Root, request.Limits));

    AuditOutcome outcome;
    FindingCounts counts;
    for (const std::string& path : pages) {
        ThrowIfStopRequested();
        std::string bytes;
        try {
            bytes = ReadFileBelow(request.Root, path);
        } catch (const std::system_error& error) {
            std::cerr << "metatag-compose: " << error.what() << '\n';
            ++outcome.Unreadable;
            continue;
        }
        PageAudit audit;
        try {
            audit = site.audit(path, bytes);
        } catch (const MergeRefused& error) { // a head too deep to read
            std::cerr << "metatag-compose: " << QuotedPath(path) << ": " << error.what() << '\n';
            ++outcome.Unreadable;
            continue;
        }
        counts.add(audit);
        for (const auto& output : outputs)
            output->page(audit);
        ++outcome.Pages;
    }
    const std::vector<SiteAudit::Duplicate> duplicates = site.duplicates();
    counts.add(duplicates);
    for (const auto& output : outputs)
        output->finish(duplicates);
    outcome.Findings = counts.total();
    outcome.Failing = counts.atOrAbove(request.FailOn);
    return outcome;
}
