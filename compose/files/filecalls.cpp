/*
 * Wraps opening, reading and closing so that each asks the fault hook before the real call, and
 * adds the path lookup and file version built on stat data. Failures travel through errno, which
 * callers must read before another call changes it; ReadToEnd returns it instead.
 */
#include "compose/files/filecalls.h"
#include "compose/files/filesystemfaults.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

int OpenBeneath(int folderFd, const char* path, int flags)
{
    if (FileSystemCallFails("open"))
        return -1;
    open_how how{};
    how.flags = static_cast<unsigned>(flags | O_CLOEXEC);
    // Magic links (/proc/self/fd/N) lead anywhere; a site has none.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd;
    // EAGAIN: a rename elsewhere raced the lookup; the kernel asks to retry.
    do
        fd = ::syscall(SYS_openat2, folderFd, path, &how, sizeof how);
    while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    return static_cast<int>(fd);
}

PathLookup LookUp(const char* path, struct stat& status)
{
    for (;;) {
        if (::stat(path, &status) == 0)
            return PathLookup::Found;
        if (errno != ENOENT)
            return PathLookup::Failed;
        struct stat link {};
        if (::lstat(path, &link) != 0)
            return errno == ENOENT ? PathLookup::Missing : PathLookup::Failed;
        if (S_ISLNK(link.st_mode))
            return PathLookup::LinkToNothing;
    }
}

int Close(int fd)
{
    if (FileSystemCallFails("close")) {
        // The real close may set errno itself, so the hook's value is saved and put back after it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return ::close(fd);
}

int ReadToEnd(int fd, std::string& bytes)
{
    char buffer[1 << 16];
    for (;;) {
        if (FileSystemCallFails("read"))
            return errno;
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return 0;
        if (count < 0) {
            // An interrupted read took no bytes, so repeating it neither loses nor doubles any.
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

FileVersion VersionOf(const struct stat& status, std::string_view bytes)
{
    // std::hash promises equal results only within one run of the program, so a digest must not be
    // stored for a later run.
    return {status.st_dev, status.st_ino, std::hash<std::string_view>{}(bytes)};
}
