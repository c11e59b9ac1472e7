/*
 * Lists a site's pages and reads their bytes, opening each file beneath the root folder.
 * PageFolder::read and ReadFileBelow take the same steps: open without following a final link,
 * fstat the descriptor, read only a regular file, close, and report the first error. PageFolder
 * keeps the root open for its lifetime and remembers which files it has read; ReadFileBelow opens
 * the root for each call and remembers nothing.
 */
#include "compose/files/pagefolder.h"

#include "compose/html/htmltext.h"
#include "compose/messages/quoting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Describe(const fs::path& path)
{
    return QuotedPath(path.string());
}

bool IsPageFile(const std::filesystem::path& path, PageFiles kinds)
{
    // Only the last extension counts, in any case: "INDEX.HTM" is a page, "a.html.bak" is not.
    const std::string extension = AsciiLowered(path.extension().string());
    if (extension == ".html" || extension == ".htm")
        return true;
    return kinds == PageFiles::HtmlAndXhtml && (extension == ".xhtml" || extension == ".xht");
}

std::system_error ReadError(int error, const std::string& relative)
{
    return std::system_error(error, std::generic_category(), "cannot read " + relative);
}

} // namespace

PageFolder::PageFolder(const fs::path& root)
    : m_root(root)
    , m_fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    // A constructor that throws runs no destructor, and here there is no descriptor to close yet.
    if (m_fd < 0)
        throw std::runtime_error("cannot open " + Describe(root) + ": " + std::strerror(errno));
}

PageFolder::~PageFolder()
{
    ::close(m_fd);
}

PageFileRead PageFolder::read(const fs::path& relativePath, const std::string& label)
{
    const fs::path path = m_root / relativePath;
    const auto fail = [&](const std::string& what) -> std::runtime_error {
        return std::runtime_error(label + ": " + Describe(path) + what);
    };
    // Not blocking on a FIFO in place of a page; the type is checked below.
    const int fd = OpenBeneath(m_fd, relativePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == EXDEV)
            throw fail(" leads out of " + Describe(m_root) + " through a symbolic link");
        if (errno == ELOOP)
            throw fail(" is a symbolic link, not a regular file");
        throw fail(": " + std::string(std::strerror(errno)));
    }
    PageFileRead page;
    struct stat status {};
    // Asked of the open descriptor, not the path, so the type, version and bytes belong to one
    // file even if the name is replaced meanwhile.
    int error = ::fstat(fd, &status) != 0 ? errno : 0;
    if (error == 0 && S_ISREG(status.st_mode))
        error = ReadToEnd(fd, page.Bytes);
    if (Close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw fail(": " + std::string(std::strerror(error)));
    if (!S_ISREG(status.st_mode))
        throw fail(" is not a regular file");

    // emplace keeps the label already stored for this device and inode, so the message can name
    // the earlier page. If "a.html" and "b.html" are hard links to one file, the second one read
    // is refused.
    const auto [first, isNew] = m_labels.emplace(std::pair(status.st_dev, status.st_ino), label);
    if (!isNew)
        throw fail(" is the same file as " + first->second);
    page.Version = VersionOf(status, page.Bytes);
    page.Links = status.st_nlink;
    return page;
}

std::vector<std::string> SitePages(const std::filesystem::path& root, PageFiles kinds)
{
    std::error_code error;
    if (!fs::is_directory(root, error))
        throw std::runtime_error(Quoted(root.string()) + " is not a folder");
    std::vector<std::string> pages;
    // Without follow_directory_symlink, a link to a folder is listed, not
    // entered; links to files are left out below.
    fs::recursive_directory_iterator entry(root, fs::directory_options::none, error);
    // A failed start or increment leaves the end iterator and sets `error`, so the test after the
    // loop is what tells a full listing from one cut short.
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const fs::file_status status = entry->symlink_status(error);
        if (error)
            break;
        // symlink_status describes a link itself, not its target, so a link to a page is not a
        // regular file here.
        if (fs::is_regular_file(status) && IsPageFile(entry->path(), kinds))
            pages.push_back(entry->path().lexically_relative(root).generic_string());
    }
    if (error)
        throw std::runtime_error("cannot read the folder " + Quoted(root.string()) + ": " + error.message());
    // Directory order is unspecified; sorting by bytes makes the list repeatable, with "B.html"
    // before "a.html".
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::string ReadFileBelow(const std::filesystem::path& root, const std::string& relative)
{
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        throw ReadError(errno, relative);
    // Not blocking on a FIFO in place of a page; the type is checked below.
    const int fd = OpenBeneath(rootFd, relative.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    // Saved because closing the root may change errno before the failed open is reported.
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
    // No call failed here, so there is no errno to pass on and EINVAL stands in.
    if (!S_ISREG(status.st_mode))
        throw std::system_error(EINVAL, std::generic_category(), relative + " is not a regular file");
    return bytes;
}
