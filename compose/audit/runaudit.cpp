#include "compose/audit/runaudit.h"

#include "compose/audit/htmlreport.h"
#include "compose/audit/outputs.h"
#include "compose/files/filecalls.h"
#include "compose/files/sitewriter.h"
#include "compose/html/headmerge.h"
#include "compose/messages/quoting.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

std::system_error ReadError(int error, const std::string& relative)
{
    return std::system_error(error, std::generic_category(), "cannot read " + relative);
}

} // namespace

std::string ReadFileBelow(const std::filesystem::path& root, const std::string& relative)
{
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        throw ReadError(errno, relative);
    // Not blocking on a FIFO in place of a page; the type is checked below.
    const int fd = OpenBeneath(rootFd, relative.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    const int openError = errno;
    ::close(rootFd);
    if (fd < 0)
        throw ReadError(openError, relative);
    struct stat status {};
    std::string bytes;
    int error = ::fstat(fd, &status) != 0 ? errno : 0;
    if (error == 0 && S_ISREG(status.st_mode))
        error = ReadToEnd(fd, bytes);
    if (Close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw ReadError(error, relative);
    if (!S_ISREG(status.st_mode))
        throw std::system_error(EINVAL, std::generic_category(), relative + " is not a regular file");
    return bytes;
}

AuditOutcome RunAudit(const AuditRequest& request)
{
    const std::vector<std::string> pages = SitePages(request.Root);
    SiteAudit site(request.Limits);
    std::vector<std::unique_ptr<AuditOutput>> outputs;
    outputs.push_back(request.Json ? JsonOutput(stdout, request.Limits) : TerminalTable(stdout, pages));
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
    return outcome;
}
