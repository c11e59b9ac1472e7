#include "compose/files/sitewriter.h"
#include "compose/files/filecalls.h"
#include "compose/files/filesystemfaults.h"
#include "compose/messages/quoting.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view StagingPrefix = ".metatag-compose-";
// The entry in each staging folder that proves it this program's, a
// symbolic link that leads nowhere: only folders that hold it are ever
// emptied as a dead run's.
constexpr const char* StagingMarker = "marker";
constexpr std::string_view StagingMarkerTarget = "metatag-compose staging folder";
constexpr int StopSignals[]{SIGINT, SIGTERM, SIGHUP};
// How many bytes are staged between two syncs in the background.
constexpr std::size_t SyncAheadBytes = 4 << 20;

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void AskToStop(int signal)
{
    stopSignal = signal;
}

int OpenAt(int dirFd, const char* path, int flags, mode_t mode = 0)
{
    if (FileSystemCallFails("open"))
        return -1;
    int fd;
    do
        fd = ::openat(dirFd, path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int MkdirAt(int dirFd, const char* name, mode_t mode)
{
    return FileSystemCallFails("mkdir") ? -1 : ::mkdirat(dirFd, name, mode);
}

int SymlinkAt(std::string_view target, int dirFd, const char* name)
{
    return FileSystemCallFails("symlink") ? -1 : ::symlinkat(std::string(target).c_str(), dirFd, name);
}

int LinkAt(int fromDir, const char* from, int toDir, const char* to)
{
    return FileSystemCallFails("link") ? -1 : ::linkat(fromDir, from, toDir, to, 0);
}

int UnlinkAt(int dirFd, const char* name, int flags)
{
    return FileSystemCallFails("unlink") ? -1 : ::unlinkat(dirFd, name, flags);
}

int SyncFs(int fd)
{
    return FileSystemCallFails("syncfs") ? -1 : ::syncfs(fd);
}

// Renames without replacing a file that is there: renameat2 where the file
// system has it, else a link (which never replaces) and an unlink.
int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    if (FileSystemCallFails("rename"))
        return -1;
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (LinkAt(fromDir, from, toDir, to) != 0)
        return -1;
    if (UnlinkAt(fromDir, from, 0) != 0) {
        const int error = errno;
        ::unlinkat(toDir, to, 0);
        errno = error;
        return -1;
    }
    return 0;
}

int Rename(int fromDir, const char* from, int toDir, const char* to)
{
    return FileSystemCallFails("rename") ? -1 : ::renameat(fromDir, from, toDir, to);
}

// Waits for the exclusive lock on `folder`, for a run into `root`; a signal
// that asks to stop ends the wait.
void Lock(int fd, const fs::path& folder, const fs::path& root)
{
    if (FileSystemCallFails("flock"))
        throw std::system_error(errno, std::generic_category(), "cannot lock " + QuotedPath(folder.string()));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return;
    if (errno != EWOULDBLOCK)
        throw std::system_error(errno, std::generic_category(), "cannot lock " + QuotedPath(folder.string()));
    std::fprintf(stderr, "metatag-compose: waiting for another run to finish in %s\n",
                 QuotedPath(root.string()).c_str());
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "cannot lock " + QuotedPath(folder.string()));
        ThrowIfStopRequested();
    }
}

// Signals that ask to stop are held back while the folder changes, so that
// publishing or putting back is never cut short.
class StopSignalsHeld {
public:
    StopSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : StopSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &m_before);
    }
    ~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t m_before;
};

// Sixteen hex digits.
std::string RandomSuffix()
{
    static std::mt19937_64 random{std::random_device{}()};
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), random(), 16).ptr;
    std::string suffix(digits.data(), end);
    return std::string(digits.size() - suffix.size(), '0') + suffix;
}

// Whether a name is one that this program gives its staging folders.
bool IsStagingName(std::string_view name)
{
    if (!name.starts_with(StagingPrefix))
        return false;
    name.remove_prefix(StagingPrefix.size());
    return name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Whether the folder `name` holds the marker that this program puts into
// each staging folder it makes.
bool HoldsStagingMarker(int parentFd, const char* name)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::array<char, StagingMarkerTarget.size() + 1> target{};
    const ssize_t length = ::readlinkat(fd, StagingMarker, target.data(), target.size());
    ::close(fd);
    return length >= 0 && std::string_view(target.data(), static_cast<std::size_t>(length)) == StagingMarkerTarget;
}

// Removes a staging folder and the files in it (it has no subfolders). The
// marker goes last: a folder that could not be emptied, or a run killed
// while it empties one, leaves it marked for the next run to remove.
void RemoveStagingFolder(int parentFd, const char* name) noexcept
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (DIR* dir = ::fdopendir(fd)) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0
                && std::strcmp(entry->d_name, StagingMarker) != 0)
                names.emplace_back(entry->d_name);
        bool emptied = true;
        for (const std::string& file : names)
            emptied = UnlinkAt(::dirfd(dir), file.c_str(), 0) == 0 && emptied;
        if (emptied)
            UnlinkAt(::dirfd(dir), StagingMarker, 0);
        ::closedir(dir);
    } else {
        ::close(fd);
    }
    UnlinkAt(parentFd, name, AT_REMOVEDIR);
}

// Removes the staging folders that runs which died left in a folder this
// run holds the lock of: those that hold the staging marker, and empty ones
// of a staging folder's name (a run that died before it marked its folder).
// A user's folder of a similar name, or one that cannot be listed, is left
// alone.
void RemoveDeadStaging(int folderFd) noexcept
{
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(dir))
        if (std::string_view(entry->d_name).starts_with(StagingPrefix))
            dead.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : dead) {
        if (HoldsStagingMarker(folderFd, name.c_str()))
            RemoveStagingFolder(folderFd, name.c_str());
        else if (IsStagingName(name))
            UnlinkAt(folderFd, name.c_str(), AT_REMOVEDIR); // fails unless empty
    }
}

[[noreturn]] void Fail(int error, const fs::path& file, std::string_view label = {})
{
    throw std::system_error(error, std::generic_category(),
                            (label.empty() ? std::string() : std::string(label) + ": ") + "cannot write "
                                + QuotedPath(file.string()));
}

// A file found changed since it was read: it is not replaced.
[[noreturn]] void FailChanged(const fs::path& file, std::string_view label)
{
    throw std::runtime_error((label.empty() ? std::string() : std::string(label) + ": ") + QuotedPath(file.string())
                             + " has changed since it was read; nothing written");
}

// "user www-data (33), group www-data (33)": a file's owner and group, by name
// where the system knows them.
std::string OwnerOf(const struct stat& file)
{
    const passwd* user = ::getpwuid(file.st_uid);
    const group* group = ::getgrgid(file.st_gid);
    return "user "
        + (user ? std::string(user->pw_name) + " (" + std::to_string(file.st_uid) + ")" : std::to_string(file.st_uid))
        + ", group "
        + (group ? std::string(group->gr_name) + " (" + std::to_string(file.st_gid) + ")"
                 : std::to_string(file.st_gid));
}

// Reads the file `name` of the folder again: whether it is still the file
// that was read as `version`, with the same bytes. Throws std::system_error
// naming it when it cannot be read.
bool StillAsRead(int folderFd, const std::string& name, const FileVersion& version, const fs::path& path,
                 std::string_view label)
{
    const int fd = OpenAt(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP)
            return false;
        Fail(errno, path, label);
    }
    struct stat status {};
    std::string bytes;
    int error = ::fstat(fd, &status) != 0 ? errno : 0;
    const bool sameFile = error == 0 && VersionOf(status, {}).sameFile(version);
    if (sameFile)
        error = ReadToEnd(fd, bytes);
    if (Close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        Fail(error, path, label);
    return sameFile && VersionOf(status, bytes) == version;
}

// The names in the staging folder of the Nth file staged, and of the file
// it replaces, kept there while publishing.
std::string StagedName(std::size_t index)
{
    return 'n' + std::to_string(index);
}

std::string KeptName(std::size_t index)
{
    return 'k' + std::to_string(index);
}

// What the exception being handled says.
std::string CurrentFailure()
{
    try {
        throw;
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "failed";
    }
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

Interrupted::Interrupted(int signal)
    : std::runtime_error(signal == SIGINT        ? "SIGINT"
                             : signal == SIGTERM ? "SIGTERM"
                             : signal == SIGHUP  ? "SIGHUP"
                                                 : "a signal")
    , m_signal(signal)
{
}

void InstallStopSignals()
{
    struct sigaction action {};
    action.sa_handler = &AskToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a wait for the lock ends
    for (int signal : StopSignals)
        sigaction(signal, &action, nullptr);
}

void ThrowIfStopRequested()
{
    if (const int signal = stopSignal)
        throw Interrupted(signal);
}

struct SiteWriter::Staged {
    std::string Folder; // below the root; empty for the root itself
    std::string Name;
    std::string Label; // what starts the messages about it
    Existing Rule;
    std::optional<FileVersion> ReadAs; // replaced only while still that
    bool Kept = false;
    bool Published = false;
};

SiteWriter::SiteWriter(const fs::path& root)
    : m_root(root)
{
    if (root.empty())
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                "no folder to write in was given");
    try {
        for (;;) {
            ThrowIfStopRequested();
            // The root, or the nearest of its ancestors that exists.
            fs::path folder = root.has_filename() ? root : root.parent_path();
            m_missing.clear();
            struct stat status {};
            for (PathLookup found; (found = LookUp(folder.c_str(), status)) != PathLookup::Found;) {
                if (found == PathLookup::Failed)
                    throw std::system_error(errno, std::generic_category(),
                                            "cannot look into " + QuotedPath(folder.string()));
                if (found == PathLookup::LinkToNothing)
                    throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                            QuotedPath(folder.string()) + " is a symbolic link to nothing");
                m_missing.insert(m_missing.begin(), folder.filename().string());
                const fs::path parent = folder.parent_path();
                folder = parent.empty() ? fs::path(".") : parent;
            }
            if (!S_ISDIR(status.st_mode))
                throw std::system_error(std::make_error_code(std::errc::not_a_directory),
                                        QuotedPath(folder.string()) + " is not a folder");
            m_lockFd = OpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (m_lockFd < 0)
                throw std::system_error(errno, std::generic_category(), "cannot open " + QuotedPath(folder.string()));
            Lock(m_lockFd, folder, root);
            // While this run waited, the folder may have gone, or the root
            // may have been made by the run before: look again.
            struct stat locked {
            }, now{};
            const bool stillThere =
                ::fstat(m_lockFd, &locked) == 0 && ::stat(folder.c_str(), &now) == 0 && SameFile(locked, now);
            const bool rootStillMissing = m_missing.empty() || ::stat((folder / m_missing.front()).c_str(), &now) != 0;
            if (stillThere && rootStillMissing) {
                m_lockedFolder = folder;
                break;
            }
            ::close(m_lockFd);
            m_lockFd = -1;
        }
        if (m_missing.empty())
            m_rootFd = m_lockFd;

        RemoveDeadStaging(m_lockFd);
        for (int attempt = 1;; ++attempt) {
            const std::string name = std::string(StagingPrefix) + RandomSuffix();
            if (MkdirAt(m_lockFd, name.c_str(), 0700) == 0) {
                m_staging = name;
                break;
            }
            if (errno != EEXIST || attempt == 100)
                throw std::system_error(errno, std::generic_category(),
                                        "cannot write in " + QuotedPath(m_lockedFolder.string()));
        }
        m_stagingFd = OpenAt(m_lockFd, m_staging.c_str(), O_RDONLY | O_DIRECTORY);
        if (m_stagingFd < 0 || SymlinkAt(StagingMarkerTarget, m_stagingFd, StagingMarker) != 0)
            throw std::system_error(errno, std::generic_category(),
                                    "cannot write in " + QuotedPath(m_lockedFolder.string()));
    } catch (...) {
        removeStaging();
        if (m_lockFd >= 0)
            ::close(m_lockFd);
        throw;
    }
}

SiteWriter::~SiteWriter()
{
    removeStaging();
    if (m_rootFd >= 0 && m_rootFd != m_lockFd)
        ::close(m_rootFd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SiteWriter::removeStaging() noexcept
{
    finishSyncAhead();
    if (m_stagingFd >= 0) {
        ::close(m_stagingFd);
        m_stagingFd = -1;
    }
    if (!m_staging.empty() && m_lockFd >= 0)
        RemoveStagingFolder(m_lockFd, m_staging.c_str());
    m_staging.clear();
}

void SiteWriter::stage(const fs::path& relativePath, std::string_view bytes, Existing existing, std::string_view label,
                       const FileVersion* readAs)
{
    ThrowIfStopRequested();
    // A plain name, as a site's pages have, or a path into subfolders.
    const std::string& text = relativePath.native();
    const bool plainName = text.find('/') == std::string::npos;
    if (plainName ? text.empty() || text == "." || text == ".."
                  : relativePath.is_absolute() || relativePath.lexically_normal() != relativePath
                || *relativePath.begin() == ".." || !relativePath.has_filename())
        Fail(EINVAL, m_root / relativePath, label);

    Staged staged;
    if (plainName) {
        staged.Name = text;
    } else {
        staged.Folder = relativePath.parent_path().string();
        staged.Name = relativePath.filename().string();
    }
    staged.Rule = existing;
    staged.Label = label;
    const std::string stagedName = StagedName(m_files.size());

    // The longest name that the file's folder takes, asked once a folder.
    auto known = m_folders.find(staged.Folder);
    if (known == m_folders.end()) {
        const fs::path folder = m_missing.empty() ? m_root / staged.Folder : m_lockedFolder;
        errno = 0;
        const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
        if (longest < 0 && errno != 0)
            Fail(errno, m_root / relativePath, label);
        known = m_folders.emplace(staged.Folder, longest).first;
    }
    const long nameMax = known->second;
    if (nameMax > 0 && staged.Name.size() > static_cast<std::size_t>(nameMax))
        Fail(ENAMETOOLONG, m_root / relativePath, label);

    // What is at the path now. A file to be new is not looked up: commit()
    // never replaces one that is there, and says so then.
    bool replaces = false;
    struct stat old {};
    if (m_rootFd >= 0) {
        const int folderFd = openFolder(staged.Folder);
        if (folderFd < 0)
            Fail(errno, m_root / relativePath, label);
        int error = 0;
        if (existing != Existing::Refuse) {
            if (::fstatat(folderFd, staged.Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
                replaces = true;
                // A link is replaced by a file with the mode of what it leads to.
                struct stat target {};
                if (S_ISDIR(old.st_mode))
                    error = EISDIR;
                else if (readAs && !VersionOf(old, {}).sameFile(*readAs))
                    error = ESTALE;
                else if (S_ISLNK(old.st_mode) && ::fstatat(folderFd, staged.Name.c_str(), &target, 0) == 0)
                    old = target;
            } else if (errno != ENOENT || existing == Existing::Require) {
                error = errno;
            }
        }
        if (folderFd != m_rootFd)
            ::close(folderFd);
        if (error == ESTALE)
            FailChanged(m_root / relativePath, label);
        if (error != 0)
            Fail(error, m_root / relativePath, label);
    } else if (existing == Existing::Require || !staged.Folder.empty()) {
        Fail(ENOENT, m_root / relativePath, label);
    }
    if (readAs)
        staged.ReadAs = *readAs;

    const int fd = OpenAt(m_stagingFd, stagedName.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        Fail(errno, m_root / relativePath, label);
    const auto failClosing = [&](int error) {
        ::close(fd);
        ::unlinkat(m_stagingFd, stagedName.c_str(), 0);
        Fail(error, m_root / relativePath, label);
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = FileSystemCallFails("write")
            ? -1
            : ::write(fd, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 1 << 30));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            failClosing(written < 0 ? errno : EIO);
        done += static_cast<std::size_t>(written);
    }
    if (replaces) {
        // The owner first: a change of owner clears the set-user-ID bits.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            && (FileSystemCallFails("fchown") || ::fchown(fd, old.st_uid, old.st_gid) != 0)) {
            if (errno != EPERM)
                failClosing(errno);
            // The web server may read the page as its owner or group only.
            ::close(fd);
            ::unlinkat(m_stagingFd, stagedName.c_str(), 0);
            throw std::runtime_error(std::string(label) + (label.empty() ? "" : ": ")
                                     + QuotedPath((m_root / relativePath).string()) + " belongs to " + OwnerOf(old)
                                     + ", which a run as this user cannot keep; nothing written");
        }
        if (FileSystemCallFails("fchmod") || ::fchmod(fd, old.st_mode & 07777) != 0)
            failClosing(errno);
    }
    if (Close(fd) != 0) {
        const int error = errno;
        ::unlinkat(m_stagingFd, stagedName.c_str(), 0);
        Fail(error, m_root / relativePath, label);
    }
    m_files.push_back(std::move(staged));
    m_bytesSinceSyncAhead += bytes.size();
    syncAhead();
}

void SiteWriter::syncAhead()
{
    if (m_bytesSinceSyncAhead < SyncAheadBytes || m_syncAheadError != 0)
        return;
    if (m_syncAhead.valid()) {
        if (m_syncAhead.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        if ((m_syncAheadError = m_syncAhead.get()) != 0)
            return;
    }
    m_bytesSinceSyncAhead = 0;
    // Asked here, in the order of the writer's other calls.
    if (FileSystemCallFails("syncfs")) {
        m_syncAheadError = errno;
        return;
    }
    try {
        // The stop signals stay with the writer's thread, where they end a wait.
        const StopSignalsHeld held;
        m_syncAhead = std::async(std::launch::async, [fd = m_stagingFd] { return ::syncfs(fd) == 0 ? 0 : errno; });
    } catch (const std::system_error&) {
        // No thread to spare: commit()'s own sync does it all.
    }
}

int SiteWriter::finishSyncAhead() noexcept
{
    if (m_syncAhead.valid()) {
        const int error = m_syncAhead.get();
        if (m_syncAheadError == 0)
            m_syncAheadError = error;
    }
    return m_syncAheadError;
}

void SiteWriter::reserve(std::size_t files)
{
    m_files.reserve(files);
}

void SiteWriter::commit()
{
    const StopSignalsHeld held;
    ThrowIfStopRequested();

    // The new files' data on disk before any of them is visible. syncfs
    // reports a write error to one call only: one that a sync in the
    // background saw is not seen again here.
    if (const int error = finishSyncAhead())
        Fail(error, m_root);
    if (SyncFs(m_stagingFd) != 0)
        Fail(errno, m_root);

    std::map<std::string, int> folderFds; // the files' folders below the root
    const auto closeFolders = [&] {
        for (const auto& [name, fd] : folderFds)
            ::close(fd);
        folderFds.clear();
    };
    std::size_t published = 0;
    try {
        // A root that did not exist: made now, and locked like any other.
        if (m_rootFd < 0) {
            int parentFd = m_lockFd;
            fs::path made = m_lockedFolder;
            for (const std::string& name : m_missing) {
                made /= name;
                if (MkdirAt(parentFd, name.c_str(), 0777) != 0)
                    Fail(errno, made);
                m_created.push_back(made);
                const int fd = OpenAt(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
                if (parentFd != m_lockFd)
                    ::close(parentFd);
                if (fd < 0)
                    Fail(errno, made);
                parentFd = fd;
            }
            m_rootFd = parentFd;
            Lock(m_rootFd, m_root, m_root);
        }

        const auto folderOf = [&](const Staged& file) {
            if (file.Folder.empty())
                return m_rootFd;
            auto found = folderFds.find(file.Folder);
            if (found == folderFds.end()) {
                const int fd = openFolder(file.Folder);
                if (fd < 0)
                    Fail(errno, m_root / file.Folder / file.Name, file.Label);
                found = folderFds.emplace(file.Folder, fd).first;
            }
            return found->second;
        };

        // A file edited since it was read keeps the edit: nothing is
        // replaced. Looked at last thing before the renames.
        for (const Staged& file : m_files)
            if (file.ReadAs
                && !StillAsRead(folderOf(file), file.Name, *file.ReadAs, m_root / file.Folder / file.Name, file.Label))
                FailChanged(m_root / file.Folder / file.Name, file.Label);

        // A step that failed for `file`, naming it (built only then: a site
        // has thousands of files).
        const auto failFor = [this](const Staged& file) {
            const int error = errno;
            Fail(error, m_root / file.Folder / file.Name, file.Label);
        };
        for (Staged& file : m_files) {
            const int folderFd = folderOf(file);
            const std::string stagedName = StagedName(published);
            if (file.Rule == Existing::Refuse) {
                if (RenameNoReplace(m_stagingFd, stagedName.c_str(), folderFd, file.Name.c_str()) != 0)
                    failFor(file);
            } else {
                // The file replaced stays, under a second name, until all
                // files are in place.
                const std::string keptName = KeptName(published);
                if (LinkAt(folderFd, file.Name.c_str(), m_stagingFd, keptName.c_str()) == 0)
                    file.Kept = true;
                else if (errno != ENOENT || file.Rule == Existing::Require)
                    failFor(file);
                // The file the link holds is the one about to be replaced:
                // still the one read, unless it was renamed over since the
                // look above.
                struct stat kept {};
                if (file.Kept && file.ReadAs) {
                    if (::fstatat(m_stagingFd, keptName.c_str(), &kept, AT_SYMLINK_NOFOLLOW) != 0)
                        failFor(file);
                    if (!VersionOf(kept, {}).sameFile(*file.ReadAs))
                        FailChanged(m_root / file.Folder / file.Name, file.Label);
                }
                if (Rename(m_stagingFd, stagedName.c_str(), folderFd, file.Name.c_str()) != 0)
                    failFor(file);
            }
            file.Published = true;
            ++published;
        }

        // The folders' new entries on disk before success is reported.
        if (SyncFs(m_rootFd) != 0)
            Fail(errno, m_root);
    } catch (...) {
        const std::vector<fs::path> notPutBack = rollBack(published);
        closeFolders();
        if (notPutBack.empty())
            throw;
        // The folder could not be made as it was: say so, and keep the
        // files that were replaced, which no later run removes.
        std::string message = CurrentFailure() + "; " + QuotedPath(notPutBack.front().string());
        if (notPutBack.size() > 1)
            message += " and " + std::to_string(notPutBack.size() - 1) + " more";
        message += " could not be put back; the files replaced are kept in " + keepReplacedFiles();
        throw std::runtime_error(message);
    }
    closeFolders();
    m_committed = true;
    m_files.clear();
    removeStaging();
}

int SiteWriter::openFolder(const std::string& folder) const
{
    return folder.empty() ? m_rootFd : OpenBeneath(m_rootFd, folder.c_str(), O_RDONLY | O_DIRECTORY);
}

std::vector<fs::path> SiteWriter::rollBack(std::size_t published) noexcept
{
    std::vector<fs::path> notPutBack;
    std::map<std::string, int> folderFds;
    for (std::size_t index = published; index-- > 0;) {
        Staged& file = m_files[index];
        int folderFd = m_rootFd;
        if (!file.Folder.empty()) {
            auto found = folderFds.find(file.Folder);
            if (found == folderFds.end())
                found = folderFds.emplace(file.Folder, openFolder(file.Folder)).first;
            folderFd = found->second;
        }
        // The kept file back in its place, or the new one gone.
        const bool putBack = folderFd >= 0
            && (file.Kept ? Rename(m_stagingFd, KeptName(index).c_str(), folderFd, file.Name.c_str())
                          : UnlinkAt(folderFd, file.Name.c_str(), 0))
                == 0;
        if (!putBack)
            notPutBack.push_back(m_root / file.Folder / file.Name);
        file.Published = false;
        file.Kept = false;
    }
    for (const auto& [name, fd] : folderFds)
        if (fd >= 0)
            ::close(fd);
    if (!m_created.empty()) {
        if (m_rootFd >= 0 && m_rootFd != m_lockFd)
            ::close(m_rootFd);
        m_rootFd = -1;
        for (auto made = m_created.rbegin(); made != m_created.rend(); ++made)
            ::rmdir(made->c_str());
        m_created.clear();
    }
    if (m_rootFd >= 0)
        ::syncfs(m_rootFd);
    else
        ::syncfs(m_lockFd);
    return notPutBack;
}

std::string SiteWriter::keepReplacedFiles() noexcept
{
    // A visible name that no later run takes for a dead run's staging
    // folder, if the folder can be renamed; else it stays where it is.
    const std::string kept = "metatag-compose-kept-" + m_staging.string().substr(StagingPrefix.size());
    // Not through the fault hook: this is the way out after a failure.
    if (::renameat(m_lockFd, m_staging.c_str(), m_lockFd, kept.c_str()) == 0)
        m_staging = kept;
    const std::string where = QuotedPath((m_lockedFolder / m_staging).string());
    if (m_stagingFd >= 0)
        ::close(m_stagingFd);
    m_stagingFd = -1;
    m_staging.clear();
    return where;
}

void WriteWholeFile(const std::filesystem::path& file, std::string_view bytes)
{
    SiteWriter writer(file.parent_path().empty() ? "." : file.parent_path());
    writer.stage(file.filename(), bytes, Existing::Replace);
    writer.commit();
}
