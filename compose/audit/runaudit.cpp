/*
 * Runs an audit from the list of pages to the exit figures. Each page is read, audited by one
 * SiteAudit and handed to the outputs as it comes; the findings that need the whole site are asked
 * for after the last page and given to the outputs' finish(). Every finding passes through isNew
 * first, which records it for a new baseline and says whether the old one already holds it, so the
 * counts and the outputs see only what is new.
 */
#include "compose/audit/runaudit.h"

#include "compose/audit/baseline.h"
#include "compose/audit/htmlreport.h"
#include "compose/audit/outputs.h"
#include "compose/files/pagefolder.h"
#include "compose/files/sitewriter.h"
#include "compose/html/headmerge.h"
#include "compose/messages/quoting.h"
#include "compose/sitefile/fileglob.h"
#include "compose/sitefile/weburl.h"
#include "compose/sitemap/sitemapxml.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The pages below ROOT that no --exclude glob matches.
std::vector<std::string> AuditedPages(const AuditRequest& request)
{
    std::vector<std::string> pages = SitePages(request.Root, PageFiles::HtmlAndXhtml);
    std::erase_if(pages, [&request](const std::string& page) {
        return std::any_of(request.Exclude.begin(), request.Exclude.end(),
                           [&page](const std::string& glob) { return GlobMatches(glob, page); });
    });
    return pages;
}

// The pages below ROOT that ROOT/sitemap.xml lists (and the sitemaps of its
// index, below ROOT too), where the site's URL is known: a URL of a folder
// stands for the first of its index files that is there.
std::set<std::string> SitemapPages(const AuditRequest& request)
{
    std::set<std::string> pages;
    // Without the site's URL a sitemap's locations cannot be matched to files, so no page counts
    // as listed.
    if (request.Limits.BaseUrl.empty())
        return pages;
    // A sitemap that cannot be read counts as one that lists nothing, since a site need not have
    // one.
    const auto read = [&request](const std::string& file) -> std::vector<std::string> {
        try {
            return SitemapLocations(ReadFileBelow(request.Root, file));
        } catch (const std::system_error&) {
            return {};
        }
    };
    const auto fileOf = [&request](const std::string& url) -> std::optional<std::string> {
        if (!url.ends_with('/'))
            return FileBelow(request.Limits.BaseUrl, url);
        // The index files are tried in their order: for a location ending in "blog/", "index.html"
        // is looked for as blog/index.html, and the first that is a file on disk wins.
        for (const std::string& index : request.Limits.IndexFiles)
            if (std::optional<std::string> file = FileBelow(request.Limits.BaseUrl, url + index);
                file && std::filesystem::is_regular_file(request.Root / *file))
                return file;
        return std::nullopt;
    };
    for (const std::string& location : read("sitemap.xml")) {
        const std::optional<std::string> file = fileOf(location);
        if (!file)
            continue;
        // An index is followed one level down: what an inner sitemap lists is taken as a page and
        // not read in turn, so sitemaps that name each other cannot loop.
        if (file->ends_with(".xml"))
            for (const std::string& inner : read(*file)) {
                if (const std::optional<std::string> page = fileOf(inner))
                    pages.insert(*page);
            }
        else
            pages.insert(*file);
    }
    return pages;
}

// The value tells findings of one kind on one page apart: a duplicate's text, or an hreflang
// link's address. A page's own findings leave it empty, so several of one kind there are one to
// the baseline.
FindingId IdOf(const std::string& page, FindingKind kind, const std::string& value = {})
{
    return {page, std::string(FindingCode(kind)), value};
}

} // namespace

AuditOutcome RunAudit(const AuditRequest& request)
{
    std::optional<Baseline> baseline;
    if (!request.Baseline.empty())
        baseline = Baseline::Read(request.Baseline);
    std::set<FindingId> found; // for --write-baseline: every finding, the baseline's too
    // A finding in the baseline is not reported.
    const auto isNew = [&](const FindingId& id) {
        // Recorded before the baseline is asked, so that a new baseline also keeps the old
        // findings that are still there.
        found.insert(id);
        return !baseline || !baseline->holds(id);
    };

    const std::vector<std::string> pages = AuditedPages(request);
    SiteAudit site(request.Limits, request.Root);
    // Must come before the first audit(), which looks each page up among these.
    site.setSitemapPages(SitemapPages(request));
    std::vector<std::unique_ptr<AuditOutput>> outputs;
    // The table takes FailOn as the least severity it lists; the JSON output is not given it.
    outputs.push_back(request.Json ? JsonOutput(stdout, request.Limits) : TerminalTable(stdout, pages, request.FailOn));
    if (!request.Report.empty())
        outputs.push_back(HtmlReport(request.Report, request.Root, request.Limits));

    AuditOutcome outcome;
    FindingCounts counts;
    for (const std::string& path : pages) {
        // Asked between pages. The exception leaves before any finish() and before a new baseline
        // is written.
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
        // Filtered before counting and output, so both agree on what is reported.
        std::erase_if(audit.Findings, [&](const Finding& finding) { return !isNew(IdOf(path, finding.Kind)); });
        counts.add(audit);
        for (const auto& output : outputs)
            output->page(audit);
        ++outcome.Pages;
    }
    // A duplicate is reported, whole, while any of its pages has it anew.
    std::vector<SiteAudit::Duplicate> duplicates = site.duplicates();
    std::erase_if(duplicates, [&](const SiteAudit::Duplicate& duplicate) {
        bool reported = false;
        // isNew stands on the left of || so that it runs for every page: the other way round, the
        // first new page would stop the calls and the later ones would be absent from the written
        // baseline.
        for (const std::string& page : duplicate.Pages)
            reported = isNew(IdOf(page, duplicate.Kind, duplicate.Text)) || reported;
        return !reported;
    });
    std::vector<SiteFinding> siteFindings = site.unreturnedLanguageLinks();
    std::erase_if(siteFindings, [&](const SiteFinding& finding) {
        return !isNew(IdOf(finding.Page, finding.Found.Kind, finding.Value));
    });
    counts.add(duplicates);
    counts.add(siteFindings);
    for (const auto& output : outputs)
        output->finish(duplicates, siteFindings);
    // Written from this run's findings, so those of the old baseline that are gone drop out.
    if (!request.WriteBaseline.empty())
        WriteWholeFile(request.WriteBaseline, BaselineText(found));
    // Comes last because every finding has by now been put to the baseline through isNew.
    if (baseline)
        std::cerr << "metatag-compose: " << baseline->gone() << " of the baseline's " << baseline->size()
                  << " findings gone\n";
    outcome.Findings = counts.total();
    outcome.Failing = counts.atOrAbove(request.FailOn);
    return outcome;
}
