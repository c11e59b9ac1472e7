// Writing a set of files into one folder as one transaction: either every
// file is in place, whole and on disk, or the folder is exactly as it was.
//
// The folder (the root) holds the files at relative paths, flat names or
// paths into subfolders that exist. A run goes:
//
//   SiteWriter writer(root);            // lock the root, tidy a dead run's leftovers
//   writer.stage("a.head.html", bytes, Existing::Refuse);
//   writer.stage("sub/b.html", bytes, Existing::Replace);
//   writer.commit();                    // publish all, or throw with nothing changed
//
// Lock. The constructor takes an exclusive flock on the root folder itself,
// so that two runs into one folder run one after the other; no lock file is
// left behind. A run that has to wait says so once on standard error. A root
// that does not exist yet is neither created nor locked: the lock is on its
// nearest existing ancestor, the staging folder is made there, and commit()
// creates the missing folders (then also locks the root) and removes them
// again if it fails.
//
// Staging. Staged files go into a hidden folder of the writer's own,
// ".metatag-compose-<16 hex digits>", in the root (or in that ancestor),
// marked as the writer's by an entry in it. Since the lock is exclusive, a
// marked folder found there when the lock is taken is what a run that died
// left; the constructor removes it (and an empty folder of that name, what
// a run that died before marking it left). A user's folder of a similar
// name stays.
//
// stage() writes the new bytes to a file of the staging folder; the visible
// files do not change. For Existing::Replace and Existing::Require it looks
// at the file there; for Existing::Refuse it does not (a caller that wants
// to refuse early looks itself): commit() never replaces such a file. A
// staged file that replaces one gets the replaced file's permission bits,
// owner and group; where this process may not give it that owner or group,
// stage() refuses, naming them. A new file gets 0666 less the umask, and
// a folder that commit() makes 0777 less it, as mkdir makes folders.
//
// Folders below the root are opened so that no path, whatever symbolic
// links it goes through, leads out of the root. A file staged with the
// FileVersion it was read as is replaced only while it is still that file
// with those bytes: stage() looks at which file is there, commit() reads
// each again just before the renames, and checks the file it keeps while
// publishing; one found changed stops the commit with nothing replaced.
//
// While files are staged, each time some megabytes more are written a
// syncfs of them starts in the background (one at a time), so that the
// disk works while the next files are written; one that fails fails
// commit().
//
// commit() makes the staged files durable (syncfs), then publishes them by
// renames alone: Existing::Refuse with RENAME_NOREPLACE, so that a file that
// appeared since stage() is never replaced. Each replaced file is kept, as a
// hard link in the staging folder, until every rename has succeeded; if one
// fails, the renames done are undone (the old files put back, the new ones
// removed) and commit() throws. Should a file not go back either, the
// failure says which, and the files replaced are kept in a folder
// "metatag-compose-kept-<random>" beside the staging folder, which no later
// run removes. On success the folders' entries are synced
// before it returns, and the staging folder is removed.
//
// A crash (SIGKILL, power loss) leaves every file wholly old or wholly new;
// the next run into that folder removes the staging folder the dead run left.
//
// Signals: once InstallStopSignals() is called, SIGINT, SIGTERM and SIGHUP
// only ask the run to stop. The writer checks that between its steps (in
// stage(), while it waits for the lock, and at the start of commit(), which
// blocks the signals while it publishes or rolls back) and throws
// Interrupted, through the same path as any other failure.
//
// Failures throw std::system_error (its code the cause; its text names the
// file, "cannot write \"DIR/a.head.html\""), Interrupted, or
// std::runtime_error for a file changed since it was read or an owner that
// cannot be kept; the one failure that leaves the folder changed, a page
// that could not be put back, throws std::runtime_error saying so. A writer destroyed without a
// successful commit() leaves the folder as it was.
#pragma once

#include "compose/files/filecalls.h"

#include <csignal>
#include <filesystem>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What stage() does about a file that is already at the path.
enum class Existing {
    Refuse,  // the file must not exist: its name is taken, not replaced
    Replace, // a file there is replaced; none is fine too
    Require, // a file must be there, and is replaced
};

// The run was asked to stop by a signal; what() names it ("SIGINT").
class Interrupted : public std::runtime_error {
public:
    explicit Interrupted(int signal);
    int signal() const { return m_signal; }

private:
    int m_signal;
};

// Makes SIGINT, SIGTERM and SIGHUP ask the run to stop rather than end the
// process at once.
void InstallStopSignals();

// Throws Interrupted when one of those signals has come.
void ThrowIfStopRequested();

class SiteWriter {
public:
    // Locks the root (waiting for another run), and removes what a dead run
    // left. Throws std::system_error when the root is not a folder or cannot
    // be locked.
    explicit SiteWriter(const std::filesystem::path& root);
    // Without a successful commit(): everything staged goes, the root stays
    // as it was.
    ~SiteWriter();
    SiteWriter(const SiteWriter&) = delete;
    SiteWriter& operator=(const SiteWriter&) = delete;

    // The root as given.
    const std::filesystem::path& root() const { return m_root; }

    // Writes `bytes` as the file to be at `relativePath` (below the root, no
    // ".." or absolute path). Checks here what can be checked: the name's
    // length against the file system's limit, and but for Existing::Refuse
    // a folder in the way and the file's existence against `existing`, and
    // that the owner can be kept. With `readAs` (Existing::Require), the
    // file is replaced only while it is still the one read. Throws
    // std::system_error naming the file, or std::runtime_error for a file
    // changed since it was read or an owner that cannot be kept; the visible
    // files do not change. A `label` (such as `page 3 ("about")`) starts
    // every message about this file, here and in commit().
    void stage(const std::filesystem::path& relativePath, std::string_view bytes, Existing existing,
               std::string_view label = {}, const FileVersion* readAs = nullptr);

    // Makes room for that many staged files at once: a site of many pages
    // is then not moved again and again as it is staged.
    void reserve(std::size_t files);

    // Publishes every staged file, all or none; see above. Throws
    // std::system_error or Interrupted with the root as it was, or
    // std::runtime_error when a page could not be put back.
    void commit();

private:
    struct Staged;

    // Undoes the first `published` renames; the pages it could not put back.
    std::vector<std::filesystem::path> rollBack(std::size_t published) noexcept;
    // Moves the staging folder, which holds the files replaced, out of the
    // way of later runs; where it now is, quoted.
    std::string keepReplacedFiles() noexcept;
    void removeStaging() noexcept;
    // Starts a syncfs of the staged files in the background when enough
    // bytes were staged since the last one began and none is under way.
    void syncAhead();
    // Waits for the background syncfs: the error of the first that failed,
    // or 0.
    int finishSyncAhead() noexcept;
    // The folder below the root, opened so that no symbolic link leads out
    // of the root (the root's own descriptor for ""); -1 and errno.
    int openFolder(const std::string& folder) const;

    std::filesystem::path m_root;
    std::filesystem::path m_lockedFolder; // the root, or its nearest existing ancestor
    std::vector<std::string> m_missing;   // folders from there down to the root, to create
    int m_lockFd = -1;
    int m_rootFd = -1; // once the root exists
    int m_stagingFd = -1;
    std::filesystem::path m_staging;
    std::vector<Staged> m_files;
    std::map<std::string, long> m_folders;        // below the root, by path: the longest name it takes
    std::vector<std::filesystem::path> m_created; // folders commit() made
    std::future<int> m_syncAhead;                 // the errno of the background syncfs
    int m_syncAheadError = 0;
    std::size_t m_bytesSinceSyncAhead = 0;
    bool m_committed = false;
};

// One file written whole or not at all, replacing one there (its mode and
// owner kept): a SiteWriter of the file's folder that stages it alone.
void WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);
