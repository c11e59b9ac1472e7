/*
 * Checks, without changing anything on disk, that a folder can take one head block file for each
 * page. CheckSiteFiles has CheckOutDir tell a missing folder from a usable one, asks for the
 * longest file name allowed there, and lists an existing folder once. Each page's file name then
 * passes the length test and, where something may already have that name, a look at what it is.
 * The first page that fails ends the check with an exception.
 */
#include "compose/files/blockfiles.h"

#include "compose/files/filecalls.h"
#include "compose/messages/quoting.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

std::string Describe(const fs::path& path)
{
    return QuotedPath(path.string());
}

// The nearest of `dir` and its ancestors that exists: where a missing DIR
// would be made, on the same file system.
fs::path NearestExisting(fs::path dir)
{
    struct stat status {};
    // With neither part of "out/site" there, this steps to "out" and then to ".", which ends the
    // climb. An error other than ENOENT also ends it, and the path is returned as it stands.
    while (::stat(dir.c_str(), &status) != 0 && errno == ENOENT) {
        const fs::path parent = dir.parent_path();
        dir = parent.empty() ? fs::path(".") : parent;
    }
    return dir;
}

} // namespace

fs::path HeadFileName(std::string_view name)
{
    return std::string(name) + ".head.html";
}

bool CheckOutDir(const fs::path& dir)
{
    if (dir.empty())
        throw std::runtime_error("--out-dir needs the name of a folder, not an empty text");
    struct stat dirStatus {};
    switch (LookUp(dir.c_str(), dirStatus)) {
    case PathLookup::Found:
        if (!S_ISDIR(dirStatus.st_mode))
            throw std::runtime_error(Describe(dir) + " is not a folder");
        return true;
    case PathLookup::Missing:
        return false;
    case PathLookup::LinkToNothing:
        throw std::runtime_error(Describe(dir) + " is a symbolic link to nothing");
    case PathLookup::Failed:
        break;
    }
    throw std::runtime_error("cannot look into " + Describe(dir) + ": " + std::strerror(errno));
}

void CheckSiteFiles(const fs::path& dir, const SitePageList& pages, bool overwrite)
{
    const bool dirExists = CheckOutDir(dir);
    const fs::path nameFolder = dirExists ? dir : NearestExisting(dir);
    // pathconf gives -1 both for an error and for no limit, and only errno tells them apart, so it
    // is cleared first. Without a limit the length test below is skipped.
    errno = 0;
    const long nameMax = ::pathconf(nameFolder.c_str(), _PC_NAME_MAX);
    if (nameMax < 0 && errno != 0)
        throw InputError("cannot look into " + Describe(nameFolder) + ": " + std::strerror(errno));

    // The names in DIR, read once (a site's folder is often empty, or holds
    // the files of the run before); only the pages' own names are then
    // looked at. A folder that cannot be listed is asked name by name.
    std::unordered_set<std::string> present;
    bool listed = false;
    if (dirExists) {
        if (DIR* listing = ::opendir(dir.c_str())) {
            while (const dirent* entry = ::readdir(listing))
                present.emplace(entry->d_name);
            listed = ::closedir(listing) == 0;
        }
    }

    for (std::size_t index = 0; index < pages.size(); ++index) {
        const fs::path fileName = HeadFileName(pages[index].Name);
        const auto problem = [&](const std::string& what) {
            return InputError(PageLabel(index + 1, pages[index].Name) + ": " + Describe(dir / fileName) + what);
        };
        // The size counts bytes, including the ten of ".head.html": under a limit of 255, a page
        // name of 245 bytes fits and one of 246 does not.
        if (nameMax > 0 && fileName.native().size() > static_cast<std::size_t>(nameMax))
            throw problem(": the name is longer than the " + std::to_string(nameMax) + " bytes that "
                          + Describe(nameFolder) + "'s file system takes");
        if (!dirExists || (listed && !present.contains(fileName.native())))
            continue;
        const fs::path path = dir / fileName;
        struct stat status {};
        // lstat, not stat: a symbolic link to nothing also occupies the name, while stat would
        // report it as missing.
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT)
                continue;
            throw problem(": " + std::string(std::strerror(errno)));
        }
        struct stat target {};
        // Tested before `overwrite`, so that --force does not get past a folder or a link to one.
        if (S_ISDIR(status.st_mode)
            || (S_ISLNK(status.st_mode) && ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)))
            throw problem(" is a folder");
        if (!overwrite)
            throw problem(" exists; --force overwrites it");
    }
}
