#include "about/sysinfo/linuxplatform.h"

#include "about/sysinfo/sysinfolauncher.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::array<const char*, 3> KnownSysInfoTools = {"hardinfo", "hardinfo2", "kinfocenter"};

// The handle of the stand-in registry's only key.
constexpr SysInfoPlatform::KeyHandle ToolPathKeyHandle = 1;

std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> words;
    std::string::size_type start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        const std::string::size_type end = text.find_first_of(separators, start);
        words.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(separators, end);
    }
    return words;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string FindSysInfoTool()
{
    const char* searchPath = std::getenv("PATH");
    if (searchPath == nullptr) {
        return {};
    }
    const std::vector<std::string> folders = Split(searchPath, ":");
    for (const char* tool : KnownSysInfoTools) {
        for (const std::string& folder : folders) {
            // Only absolute folders: a relative one would make the result
            // depend on the current folder.
            if (folder.front() != '/') {
                continue;
            }
            const std::string candidate = folder + "/" + tool;
            if (IsExecutableFile(candidate)) {
                return candidate;
            }
        }
    }
    return {};
}

std::optional<SysInfoPlatform::KeyHandle> LinuxSysInfoPlatform::openKey(RegistryRoot root, const std::string& path,
                                                                        std::uint32_t accessMask)
{
    // The stand-in is read-only, so it refuses any right beyond reading.
    if (root != LocalMachineRoot || path != ToolPathKey || (accessMask & ~KeyReadAccess) != 0) {
        return std::nullopt;
    }
    m_toolPath = FindSysInfoTool();
    if (m_toolPath.empty()) {
        return std::nullopt;
    }
    return ToolPathKeyHandle;
}

bool LinuxSysInfoPlatform::queryValue(KeyHandle key, const std::string& valueName, std::span<char> buffer,
                                      std::uint32_t& type, std::uint32_t& size)
{
    if (key != ToolPathKeyHandle || valueName != ToolPathValue) {
        return false;
    }
    // Stored like a string value in the registry: with its terminating NUL.
    const std::size_t dataSize = m_toolPath.size() + 1;
    if (dataSize > buffer.size()) {
        return false;
    }
    std::memcpy(buffer.data(), m_toolPath.c_str(), dataSize);
    type = RegistryStringType;
    size = static_cast<std::uint32_t>(dataSize);
    return true;
}

void LinuxSysInfoPlatform::closeKey(KeyHandle /*key*/) {}

bool LinuxSysInfoPlatform::isPlainFile(const std::string& path)
{
    // Names match exactly, as Linux file systems compare them. The stand-in
    // registry names no folder, so the launcher never gets here on Linux.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    // A name starting with a dot is this platform's hidden file.
    const std::string::size_type slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.front() != '.';
}

bool LinuxSysInfoPlatform::startProcess(const std::string& commandLine)
{
    if (commandLine.empty()) {
        return false;
    }
    // The stand-in registry's value is one program path, which may hold
    // blanks: it is the program and its only argument, argv[0]. Built before
    // forking: after a fork in a threaded program the child may only make
    // async-signal-safe calls.
    std::string program = commandLine;
    const std::array<char*, 2> arguments = {program.data(), nullptr};

    // The tool's process writes its errno here when exec fails; on success
    // exec closes the pipe and we read end-of-file.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }

    // Double fork: the intermediate child starts the tool and ends at once,
    // so the tool is adopted and reaped by init, and we keep nothing of it.
    const pid_t intermediate = fork();
    if (intermediate == 0) {
        close(report[0]);
        const pid_t tool = fork();
        if (tool == 0) {
            setsid();
            execv(program.c_str(), arguments.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
            _exit(127);
        }
        _exit(tool < 0 ? 1 : 0);
    }
    close(report[1]);
    if (intermediate < 0) {
        close(report[0]);
        return false;
    }

    int status = 0;
    while (waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {}
    int execError = 0;
    ssize_t reported = 0;
    while ((reported = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {}
    close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && reported == 0;
}
