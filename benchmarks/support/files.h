// Files as the compose benchmarks' baselines write and read them: whole,
// every call checked, and made durable the way metatag-compose makes a
// site durable (one syncfs of the folder's file system).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

inline void WriteWhole(const std::filesystem::path& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            ::close(fd);
            throw std::system_error(errno, std::generic_category(), "cannot write " + path.string());
        }
        done += static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot close " + path.string());
}

inline std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (!in.eof() && !in)
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

// Everything written to the folder's file system, data and entries, on disk.
inline void SyncFileSystem(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + folder.string());
    const bool synced = ::syncfs(fd) == 0;
    const int syncError = errno;
    if (::close(fd) != 0 || !synced)
        throw std::system_error(synced ? errno : syncError, std::generic_category(), "cannot sync " + folder.string());
}
