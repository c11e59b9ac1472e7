#include "compose/sitemap/sitemaprun.h"

#include "compose/files/filecalls.h"
#include "compose/files/pagefolder.h"
#include "compose/files/sitewriter.h"
#include "compose/html/headmerge.h"
#include "compose/html/pageencoding.h"
#include "compose/html/pagesnippet.h"
#include "compose/html/unifieddiff.h"
#include "compose/messages/quoting.h"
#include "compose/sitefile/weburl.h"
#include "compose/sitemap/pagetext.h"
#include "compose/sitemap/robotsfile.h"
#include "compose/sitemap/robotsrules.h"
#include "compose/sitemap/sitemapdates.h"
#include "compose/sitemap/sitemapxml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file of the run's own (a sitemap, robots.txt, the dates file) as it is
// before the run: its bytes and which file it is, or nothing.
struct ExistingFile {
    std::string Bytes;
    FileVersion Version;
};

// The file at `name` in `folder`, opened beneath it as pages are, no link
// followed; nothing when there is none (or no such folder).
std::optional<ExistingFile> ReadIfThere(const fs::path& folder, const std::string& name)
{
    const auto failure = [&](int error) {
        return std::system_error(error, std::generic_category(), "cannot read " + QuotedPath((folder / name).string()));
    };
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw failure(errno);
    }
    // Not blocking on a FIFO in its place; the type is checked below.
    const int fd = OpenBeneath(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    const int openError = errno;
    if (Close(folderFd) != 0) {
        const int closeError = errno;
        if (fd >= 0)
            Close(fd); // failing already
        throw failure(closeError);
    }
    if (fd < 0) {
        if (openError == ENOENT)
            return std::nullopt;
        throw failure(openError);
    }
    ExistingFile file;
    struct stat status {};
    int error = ::fstat(fd, &status) != 0 ? errno : 0;
    if (error == 0 && S_ISREG(status.st_mode))
        error = ReadToEnd(fd, file.Bytes);
    if (Close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw failure(error);
    if (!S_ISREG(status.st_mode))
        throw std::system_error(EINVAL, std::generic_category(),
                                QuotedPath((folder / name).string()) + " is not a regular file");
    file.Version = VersionOf(status, file.Bytes);
    return file;
}

// A URL's path and query, from the "/" after its host.
std::string_view PathOfUrl(std::string_view url)
{
    const std::size_t authority = url.find("://");
    const std::size_t path = url.find('/', authority + 3);
    return path == std::string_view::npos ? std::string_view("/") : url.substr(path);
}

// A file the run makes, beside what is there now.
struct Output {
    bool InDatesFolder = false; // else in ROOT
    std::string Name;           // in its folder
    std::string Shown;          // in messages and diffs: its path as given
    std::optional<ExistingFile> Before;
    std::string After;
};

std::string ShownPath(const fs::path& path)
{
    return path.lexically_normal().relative_path().generic_string();
}

void WriteStandardOutput(std::string_view text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot write standard output");
}

// The numbered sitemaps in ROOT beyond the `written` ones: an earlier run's.
// A folder that cannot be listed now names none: this is only a note.
std::vector<std::string> OtherNumberedSitemaps(const fs::path& root, std::size_t written)
{
    std::vector<std::pair<std::size_t, std::string>> found;
    std::error_code error;
    for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        constexpr std::string_view prefix = "sitemap-";
        constexpr std::string_view suffix = ".xml";
        if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size())
            continue;
        const std::string_view number =
            std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (number.front() == '0' || number.size() > 9
            || number.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        if (const std::size_t n = std::stoul(std::string(number)); n > written)
            found.emplace_back(n, name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [number, name] : found)
        names.push_back(std::move(name));
    return names;
}

void CheckBaseUrl(const std::string& baseUrl)
{
    if (!IsBaseUrl(baseUrl))
        throw InputError("--base-url is not an absolute http(s) URL without query or fragment: " + Quoted(baseUrl));
}

// Refuses a dates file inside ROOT, which would be published with the site.
// Its folder, or the nearest of its parents that exists (where the writer
// would lock and stage), and each folder above are compared with ROOT as
// files (device and inode), so that no spelling of the path, through a
// symbolic link or a bind mount, hides ROOT: two writers in one folder would
// wait for each other's lock for ever.
void CheckDatesOutsideRoot(const fs::path& root, const fs::path& datesFolder, const fs::path& dates)
{
    struct stat rootStatus {};
    if (::stat(root.c_str(), &rootStatus) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot read " + QuotedPath(root.string()));
    fs::path folder = fs::weakly_canonical(datesFolder);
    struct stat status {};
    for (;;) {
        if (::stat(folder.c_str(), &status) == 0) {
            if (status.st_dev == rootStatus.st_dev && status.st_ino == rootStatus.st_ino)
                throw InputError("the dates file " + QuotedPath(dates.string()) + " is inside "
                                 + QuotedPath(root.string()) + ", which is published; keep it beside the site's "
                                 + "own files");
        } else if (errno != ENOENT) {
            throw std::system_error(errno, std::generic_category(), "cannot read " + QuotedPath(folder.string()));
        }
        if (!folder.has_relative_path())
            return;
        folder = folder.parent_path();
    }
}

// Writes the files that changed, each folder's all or none: the dates file's
// first, then ROOT's (see the header). A folder with nothing to write is not
// touched: its writer, which locks it and stages in it, is made only for
// files to write. Each file that was there is replaced only while it is still
// the one read, and one that was not is not put over a file that appeared
// since, so that no run overwrites what another wrote meanwhile. The two
// folders are locked in the order of their paths, the same in every run, so
// that two runs never wait for each other.
void Write(const std::vector<const Output*>& changed, const fs::path& root, const fs::path& datesFolder)
{
    const bool dates = std::any_of(changed.begin(), changed.end(), [](const Output* o) { return o->InDatesFolder; });
    const bool site = std::any_of(changed.begin(), changed.end(), [](const Output* o) { return !o->InDatesFolder; });
    std::optional<SiteWriter> rootWriter, datesWriter;
    const bool datesFirst = dates && fs::weakly_canonical(datesFolder) < fs::canonical(root);
    if (datesFirst)
        datesWriter.emplace(datesFolder);
    if (site)
        rootWriter.emplace(root);
    if (dates && !datesFirst)
        datesWriter.emplace(datesFolder);
    for (const Output* output : changed) {
        SiteWriter& writer = output->InDatesFolder ? *datesWriter : *rootWriter;
        if (output->Before)
            writer.stage(output->Name, output->After, Existing::Require, {}, &output->Before->Version);
        else
            writer.stage(output->Name, output->After, Existing::Refuse);
    }
    if (datesWriter)
        datesWriter->commit();
    if (rootWriter)
        rootWriter->commit();
}

} // namespace

std::string SitemapSummary(const SitemapOutcome& outcome)
{
    std::string summary = std::to_string(outcome.Listed) + (outcome.Listed == 1 ? " page" : " pages") + " listed";
    summary += "; left out:";
    for (std::size_t reason = 0; reason < LeftOutReasons; ++reason)
        summary += (reason == 0 ? " " : ", ") + std::to_string(outcome.LeftOut[reason]) + " "
            + std::string(LeftOutCode(static_cast<LeftOut>(reason)));
    if (outcome.Unreadable > 0)
        summary += "; " + std::to_string(outcome.Unreadable) + " could not be read: nothing written";
    return summary;
}

SitemapOutcome RunSitemap(const SitemapRequest& request)
{
    CheckBaseUrl(request.BaseUrl);
    const bool dated = !request.Dates.empty();
    if (dated && !IsDate(request.Today))
        throw InputError("the run's date is not YYYY-MM-DD: " + Quoted(request.Today));
    std::error_code notFolder;
    if (!fs::is_directory(request.Root, notFolder))
        throw std::runtime_error(QuotedPath(request.Root.string()) + " is not a folder");
    const fs::path datesFolder = request.Dates.parent_path().empty() ? "." : request.Dates.parent_path();
    const std::string datesName = request.Dates.filename().string();
    if (dated) {
        if (datesName.empty() || datesName == "." || datesName == "..")
            throw InputError("the dates file " + QuotedPath(request.Dates.string()) + " names a folder, not a file");
        CheckDatesOutsideRoot(request.Root, datesFolder, request.Dates);
    }

    PageDates oldDates;
    std::optional<ExistingFile> datesBefore;
    if (dated) {
        datesBefore = ReadIfThere(datesFolder, datesName);
        try {
            if (datesBefore)
                oldDates = ReadPageDates(datesBefore->Bytes);
        } catch (const InputError& error) {
            throw InputError("the dates file " + QuotedPath(request.Dates.string()) + ": " + error.what());
        }
    }
    std::optional<ExistingFile> robotsBefore = ReadIfThere(request.Root, "robots.txt");
    const RobotsRules robots = robotsBefore ? RobotsRules(robotsBefore->Bytes) : RobotsRules();

    SitemapOutcome outcome;
    SitemapBuilder sitemap(!request.LanguageVersions.empty());
    const auto versionsOf = [&request](const std::string& path) -> std::span<const LanguageVersion> {
        const auto found = request.LanguageVersions.find(path);
        if (found == request.LanguageVersions.end())
            return {};
        return found->second;
    };
    PageDatesWriter newDates;
    const std::vector<std::string_view> indexFiles(request.IndexFiles.begin(), request.IndexFiles.end());
    for (const std::string& path : SitePages(request.Root, PageFiles::HtmlAndXhtml)) {
        ThrowIfStopRequested();
        const std::string url = FileUrl(request.BaseUrl, path, indexFiles);
        const auto leaveOut = [&outcome](LeftOut reason) { ++outcome.LeftOut[static_cast<std::size_t>(reason)]; };
        if (IsNotFoundPage(path)) {
            leaveOut(LeftOut::NotFoundPage);
            continue;
        }
        if (url.size() >= MaxUrlLength) {
            leaveOut(LeftOut::LongUrl);
            continue;
        }
        if (!robots.allows(PathOfUrl(url))) {
            leaveOut(LeftOut::RobotsTxt);
            continue;
        }

        const PageSyntax syntax = SyntaxOfPageFile(path);
        std::string text;
        PageSnippet snippet;
        try {
            const std::string bytes = ReadFileBelow(request.Root, path);
            const PageEncoding encoding =
                syntax == PageSyntax::Xhtml ? SniffXhtmlEncoding(bytes) : SniffHtmlEncoding(bytes);
            text = DecodeToUtf8(std::string_view(bytes).substr(encoding.ByteOrderMarkLength), encoding.Name);
            snippet = ReadSnippet(text);
        } catch (const std::system_error& error) {
            std::cerr << "metatag-compose: " << error.what() << '\n';
            ++outcome.Unreadable;
            continue;
        } catch (const MergeRefused& error) { // a head too deep to read
            std::cerr << "metatag-compose: " << QuotedPath(path) << ": " << error.what() << '\n';
            ++outcome.Unreadable;
            continue;
        }
        if (const std::optional<LeftOut> reason = LeftOutByHead(snippet, url, indexFiles)) {
            leaveOut(*reason);
            continue;
        }

        if (dated) {
            // Only the pages listed need their text, which costs a read of
            // the whole page rather than its head.
            PageDate date{PageDigest(snippet, ReaderText(text, syntax)), request.Today};
            const std::string key = PageKey(path);
            if (const auto old = oldDates.find(key); old != oldDates.end() && old->second.Digest == date.Digest)
                date.LastModified = old->second.LastModified;
            sitemap.add(url, date.LastModified, versionsOf(path));
            newDates.add(key, date);
        } else {
            sitemap.add(url, {}, versionsOf(path));
        }
        ++outcome.Listed;
    }
    if (outcome.Unreadable > 0) {
        std::cerr << "metatag-compose: " << SitemapSummary(outcome) << '\n';
        return outcome;
    }
    oldDates.clear();

    std::vector<Output> outputs;
    std::vector<SitemapFile> sitemaps = std::move(sitemap).finish(request.BaseUrl);
    const std::size_t numbered = sitemaps.size() > 1 ? sitemaps.size() - 1 : 0;
    for (SitemapFile& file : sitemaps) {
        std::optional<ExistingFile> before = ReadIfThere(request.Root, file.Name);
        outputs.push_back(
            {false, file.Name, ShownPath(request.Root / file.Name), std::move(before), std::move(file.Bytes)});
    }
    sitemaps = {};
    std::string robotsAfter =
        WithSitemapLine(robotsBefore ? std::optional<std::string>(robotsBefore->Bytes) : std::nullopt,
                        FileUrl(request.BaseUrl, "sitemap.xml"));
    outputs.push_back(
        {false, "robots.txt", ShownPath(request.Root / "robots.txt"), std::move(robotsBefore), std::move(robotsAfter)});
    if (dated)
        outputs.push_back(
            {true, datesName, ShownPath(request.Dates), std::move(datesBefore), std::move(newDates).finish()});

    std::string diffs;
    std::vector<const Output*> changed;
    for (const Output& output : outputs)
        if (!output.Before || output.Before->Bytes != output.After)
            changed.push_back(&output);
    outcome.WouldChange = !changed.empty();
    if (request.Check) {
        for (const Output* output : changed)
            diffs += UnifiedDiff(output->Shown, output->Before ? output->Before->Bytes : std::string(), output->After);
        WriteStandardOutput(diffs);
    } else {
        Write(changed, request.Root, datesFolder);
    }

    const std::vector<std::string> others = OtherNumberedSitemaps(request.Root, numbered);
    if (!others.empty()) {
        std::string names;
        for (const std::string& name : others)
            names += (names.empty() ? "" : ", ") + QuotedPath(name);
        std::cerr << "metatag-compose: " << names << (others.size() == 1 ? " is" : " are")
                  << " no longer listed by sitemap.xml, and left as " << (others.size() == 1 ? "it is" : "they are")
                  << '\n';
    }
    std::cerr << "metatag-compose: " << SitemapSummary(outcome) << '\n';
    return outcome;
}
