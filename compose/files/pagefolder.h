// The pages below a site's folder: which files they are, and their bytes,
// read so that nothing outside the folder is read through a link.
#pragma once

#include "compose/files/filecalls.h"

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Which files of a site are its pages: the audit reads HTML pages, a sitemap
// lists XHTML pages too.
enum class PageFiles {
    Html,         // .html and .htm
    HtmlAndXhtml, // and .xhtml and .xht
};

// The pages (of those kinds, any case) below a folder, "/"-separated and
// sorted. Symbolic links are not followed, to folders or to files: nothing
// outside ROOT is read. Throws std::runtime_error when the folder, or a folder
// below it, cannot be read.
std::vector<std::string> SitePages(const std::filesystem::path& root, PageFiles kinds = PageFiles::Html);

// A file's bytes, at a path below a folder, "/"-separated, opened beneath
// the folder as a site's pages are (OpenBeneath): no symbolic link on the way
// leads out of it, and the file itself is no link. Throws std::system_error
// naming the path when it cannot be read, or is not a regular file.
std::string ReadFileBelow(const std::filesystem::path& root, const std::string& relative);
