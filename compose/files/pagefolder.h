// A site's files: the head blocks that --out-dir writes, one
// DIR/<name>.head.html per page, none written before all are known to be
// writable (SiteWriter writes them, all or none); and the pages that --into
// and --into-dir read below their folder.
#pragma once

#include "compose/files/filecalls.h"
#include "compose/sitefile/sitejson.h"

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

// The name of the file that holds a page's head block.
std::filesystem::path HeadFileName(std::string_view name);

// Throws std::runtime_error when DIR cannot be a site's folder: an empty name, a
// symbolic link to nothing, a file that is not a folder. Whether DIR exists.
bool CheckOutDir(const std::filesystem::path& dir);

// Throws InputError, naming the page, when a page's file cannot be written:
// its name is longer than the folder's file system takes, or a file of that
// name exists and `overwrite` is off, or a folder is in the way. Only the
// pages' own names are looked up in DIR. DIR itself must be a folder if it
// exists; a missing DIR is not created here.
void CheckSiteFiles(const std::filesystem::path& dir, const SitePageList& pages, bool overwrite);

// A page file's bytes as read, and what the writer needs to know of it.
struct PageFileRead {
    std::string Bytes;
    FileVersion Version;
    nlink_t Links = 1; // its names in the file system
};

// The page files below one folder, each read once. Throws
// std::runtime_error when the folder cannot be opened.
class PageFolder {
public:
    explicit PageFolder(const std::filesystem::path& root);
    ~PageFolder();
    PageFolder(const PageFolder&) = delete;
    PageFolder& operator=(const PageFolder&) = delete;

    // Reads the regular file at `relativePath` below the folder: a path
    // that leads out of it (through a symbolic link to a folder outside),
    // a symbolic link as the file itself, and a file read before under
    // another path (the same device and inode) are refused. Throws
    // std::runtime_error whose message starts with `label`.
    PageFileRead read(const std::filesystem::path& relativePath, const std::string& label);

private:
    std::filesystem::path m_root;
    int m_fd = -1;
    std::map<std::pair<dev_t, ino_t>, std::string> m_labels; // of the files read
};
