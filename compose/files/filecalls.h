// The file-system calls that reading a site's pages and writing them share,
// each asking the file-system fault hook first (see filesystemfaults.h), and
// the look at a folder's name that the writer and the check of export's DIR
// make before they open it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// openat() of `path` below the open folder `folderFd`, so that no spelling
// of the path leads out of that folder: not "..", not an absolute path, not
// a symbolic link on the way that points outside (links that stay inside
// are followed). -1 with errno EXDEV for a path that leads out, else as
// openat(). Asks the hook as "open".
int OpenBeneath(int folderFd, const char* path, int flags);

// What is at a path, following symbolic links.
enum class PathLookup {
    Found,         // `status` filled
    Missing,       // nothing of that name
    LinkToNothing, // a symbolic link whose target is missing
    Failed,        // errno says why
};

// stat() of `path` that tells a missing name from a symbolic link to
// nothing. A name that another process makes between the two looks (a
// second run creating the same folder) is looked at again, not taken for a
// link. Not a call the fault hook fails.
PathLookup LookUp(const char* path, struct stat& status);

// close(), asking the hook as "close"; the descriptor is closed either way.
int Close(int fd);

// Appends what is left to read from `fd` to `bytes`; 0, or the errno of the
// read that failed. Asks the hook as "read".
int ReadToEnd(int fd, std::string& bytes);

// A file as it was read: which file it was, and a digest of its bytes, so
// that it is replaced only while it is still that file with those bytes.
struct FileVersion {
    dev_t Device = 0;
    ino_t Inode = 0;
    std::size_t Digest = 0;

    bool sameFile(const FileVersion& other) const { return Device == other.Device && Inode == other.Inode; }
    bool operator==(const FileVersion&) const = default;
};

// The version of the file of that status whose bytes are `bytes`.
FileVersion VersionOf(const struct stat& status, std::string_view bytes);
