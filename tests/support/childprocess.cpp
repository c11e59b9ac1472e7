#include "support/childprocess.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

[[noreturn]] void ThrowErrno(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// The caller's environment with the given variables put in place of any of
// the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides)
{
    auto nameOf = [](const std::string& variable) { return variable.substr(0, variable.find('=')); };
    std::vector<std::string> names;
    for (const std::string& variable : overrides) {
        if (variable.find('=') == std::string::npos)
            throw std::invalid_argument("not NAME=value: " + variable);
        names.push_back(nameOf(variable));
    }
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        if (std::find(names.begin(), names.end(), nameOf(*variable)) == names.end())
            variables.emplace_back(*variable);
    variables.insert(variables.end(), overrides.begin(), overrides.end());
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A pipe whose ends are closed in the started program, but for the one it
// gets as its standard stream.
std::array<int, 2> Pipe()
{
    std::array<int, 2> ends{-1, -1};
    if (pipe2(ends.data(), O_CLOEXEC) != 0)
        ThrowErrno(errno, "cannot make a pipe");
    return ends;
}

double Milliseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

} // namespace

ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size)
{
    sigset_t pipeSignal, previous, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EPIPE && !alreadyPending) {
        const int error = errno;
        const timespec now{};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {}
        errno = error;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

ChildProcess::ChildProcess(std::vector<std::string> argv, ProcessOptions options)
{
    if (argv.empty())
        throw std::invalid_argument("no program to start");
    std::vector<std::string> environment = ChildEnvironment(options.Environment);
    std::vector<char*> envp = Pointers(environment);
    std::vector<char*> arguments = Pointers(argv);

    std::array<int, 2> input{-1, -1}, output{-1, -1}, error{-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    auto release = [&] {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        for (std::array<int, 2>* ends : {&input, &output, &error})
            for (int& end : *ends)
                CloseFd(end);
    };

    int failure = 0;
    try {
        if (options.InputFile.empty()) {
            input = Pipe();
            failure = posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        } else {
            failure = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.InputFile.c_str(), O_RDONLY, 0);
        }
        if (failure == 0) {
            if (options.CloseOutput) {
                failure = posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
            } else if (!options.OutputFile.empty()) {
                failure = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.OutputFile.c_str(),
                                                           O_WRONLY | O_CREAT | O_TRUNC, 0666);
            } else {
                output = Pipe();
                failure = posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
            }
        }
        error = Pipe();
        if (failure == 0)
            failure = posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
        const int firstPassed = STDERR_FILENO + 1;
        const int afterPassed = firstPassed + static_cast<int>(options.PassedFiles.size());
        for (std::size_t index = 0; index < options.PassedFiles.size() && failure == 0; ++index) {
            if (options.PassedFiles[index] < afterPassed)
                throw std::invalid_argument("a file passed to a child is among the numbers it gets");
            failure = posix_spawn_file_actions_adddup2(&actions, options.PassedFiles[index],
                                                       firstPassed + static_cast<int>(index));
        }
        // Nothing else of the caller's, its X connection say, goes with it.
        if (failure == 0)
            failure = posix_spawn_file_actions_addclosefrom_np(&actions, afterPassed);
        // Last, so that the files above are the caller's relative paths.
        if (failure == 0 && !options.WorkingDirectory.empty())
            failure = posix_spawn_file_actions_addchdir_np(&actions, options.WorkingDirectory.c_str());

        // It starts with no signal blocked and SIGPIPE at its default, whatever
        // the caller has made of them.
        sigset_t none, pipeSignal;
        sigemptyset(&none);
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        if (failure == 0)
            failure = posix_spawnattr_setsigmask(&attributes, &none);
        if (failure == 0)
            failure = posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        if (failure == 0)
            failure = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (failure != 0)
            ThrowErrno(failure, "cannot set up the start of " + argv.front());

        m_started = Clock::now();
        // glibc reports a failed exec, or a file of the options that cannot be
        // opened, as the result of posix_spawnp itself.
        failure = posix_spawnp(&m_pid, argv.front().c_str(), &actions, &attributes, arguments.data(), envp.data());
        if (failure != 0)
            ThrowErrno(failure, "cannot start " + argv.front());
    } catch (...) {
        release();
        throw;
    }

    m_input = std::exchange(input[1], -1);
    m_output = std::exchange(output[0], -1);
    m_error = std::exchange(error[0], -1);
    release();
    for (int fd : {m_input, m_output, m_error})
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_inputBytes = std::move(options.Input);
    if (m_inputBytes.empty())
        CloseFd(m_input);
    // Its end shows in poll() beside the pipes; without pidfd (a kernel
    // before 5.3) the waits look again every few milliseconds.
    m_pidFd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
}

ChildProcess::~ChildProcess()
{
    if (!m_result) {
        kill(m_pid, SIGKILL); // harmless when it has already ended: it is still ours to reap
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
    }
    closeAll();
}

void ChildProcess::signal(int number)
{
    if (!m_result)
        kill(m_pid, number);
}

bool ChildProcess::running()
{
    if (m_result)
        return false;
    exchange(Clock::now(), false);
    return !exited();
}

ProcessResult ChildProcess::wait()
{
    return *finish(std::nullopt);
}

std::optional<ProcessResult> ChildProcess::waitFor(std::chrono::milliseconds limit)
{
    return finish(Clock::now() + limit);
}

std::optional<ProcessResult> ChildProcess::finish(std::optional<Clock::time_point> deadline)
{
    while (!m_result && !exited()) {
        if (deadline && Clock::now() >= *deadline)
            return std::nullopt;
        exchange(deadline, true);
    }
    if (!m_result) {
        // All it wrote is in the pipes now; a program it started and left
        // behind may hold them open, so read what is there and no more.
        exchange(Clock::now(), false);
        reap();
    }
    return m_result;
}

bool ChildProcess::exited() const
{
    // Peek without reaping: an exit status waiting means it has ended.
    siginfo_t info{};
    return waitid(P_PID, m_pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

void ChildProcess::exchange(std::optional<Clock::time_point> deadline, bool untilEnd)
{
    for (;;) {
        std::array<pollfd, 4> watched{};
        std::size_t count = 0;
        if (m_input >= 0)
            watched[count++] = {m_input, POLLOUT, 0};
        if (m_output >= 0)
            watched[count++] = {m_output, POLLIN, 0};
        if (m_error >= 0)
            watched[count++] = {m_error, POLLIN, 0};
        if (untilEnd && m_pidFd >= 0)
            watched[count++] = {m_pidFd, POLLIN, 0};

        // Without pidfd, how often to look whether it has ended.
        std::chrono::milliseconds timeout = 10ms;
        if (!untilEnd || m_pidFd >= 0)
            timeout = std::chrono::milliseconds::max();
        if (deadline)
            timeout = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()), 0ms, timeout);
        const int ready = poll(watched.data(), count,
                               timeout == std::chrono::milliseconds::max() ? -1 : static_cast<int>(timeout.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;

        for (std::size_t i = 0; i < count; ++i) {
            const pollfd& fd = watched[i];
            if (fd.revents == 0)
                continue;
            if (fd.fd == m_pidFd)
                continue;
            if (fd.fd == m_input) {
                const ssize_t written = WriteWithoutSigpipe(m_input, m_inputBytes.data() + m_inputWritten,
                                                            m_inputBytes.size() - m_inputWritten);
                if (written > 0)
                    m_inputWritten += static_cast<std::size_t>(written);
                // It has all, or has stopped reading: either way its input ends.
                if (m_inputWritten == m_inputBytes.size() || (written < 0 && errno != EAGAIN && errno != EINTR))
                    CloseFd(m_input);
            } else {
                int& pipe = fd.fd == m_output ? m_output : m_error;
                std::string& text = fd.fd == m_output ? m_out : m_err;
                char buffer[65536];
                const ssize_t got = read(pipe, buffer, sizeof buffer);
                if (got > 0)
                    text.append(buffer, static_cast<std::size_t>(got));
                else if (got == 0 || (errno != EAGAIN && errno != EINTR))
                    CloseFd(pipe);
            }
        }
        // The caller looks whether it has ended after each round.
        if (untilEnd)
            return;
    }
}

void ChildProcess::reap()
{
    int status = 0;
    rusage usage{};
    while (wait4(m_pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    ProcessResult result;
    if (WIFEXITED(status))
        result.ExitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.TermSignal = WTERMSIG(status);
    result.Out = std::move(m_out);
    result.Err = std::move(m_err);
    // Linux counts the peak resident set in KiB, and the processor time
    // from each thread's exact run time, the threads that ended included.
    result.PeakResidentKiB = usage.ru_maxrss;
    result.CpuMilliseconds = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
    m_result = std::move(result);
    closeAll();
}

void ChildProcess::closeAll()
{
    for (int* fd : {&m_input, &m_output, &m_error, &m_pidFd})
        CloseFd(*fd);
}

ProcessResult RunProcess(std::vector<std::string> argv, ProcessOptions options)
{
    ChildProcess process(std::move(argv), std::move(options));
    return process.wait();
}
