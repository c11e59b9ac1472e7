// Starting programs from tests and benchmarks: standard C++ and POSIX, no
// shell, no Qt. The program's arguments go to it as they are, word for word;
// its standard input, output and error are fed and read without a deadlock
// however much it writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct ProcessOptions {
    // Extra variables as "NAME=value", overriding the caller's of that name;
    // the rest of the caller's environment is passed on.
    std::vector<std::string> Environment{};
    // Bytes written to the program's standard input, which then ends.
    std::string Input{};
    // Standard input read from this file instead, if set.
    std::string InputFile{};
    // Standard output written to this file (e.g. /dev/full or /dev/null)
    // instead of being collected, if set.
    std::string OutputFile{};
    // Standard output closed: the program finds no file there at all.
    bool CloseOutput = false;
    // The folder it starts in; the caller's if empty.
    std::string WorkingDirectory{};
    // The caller's files that it gets as its files 3, 4 and on, in order
    // (Chromium's --remote-debugging-pipe reads 3 and writes 4); none other
    // of the caller's goes with it. Each must be above the last of them.
    std::vector<int> PassedFiles{};
};

struct ProcessResult {
    // The exit status when the program exited, -1 when a signal ended it.
    int ExitStatus = -1;
    // The signal that ended it, 0 when it exited.
    int TermSignal = 0;
    std::string Out{};
    std::string Err{};
    // What the kernel counted of its life, all its threads together: the
    // peak resident set, and the processor time (user and system). The peak
    // includes this process's own resident set when the program started,
    // which Linux carries over through exec: the program's own peak only
    // where this process is the smaller.
    long PeakResidentKiB = 0;
    double CpuMilliseconds = 0;
};

// Writes to a pipe what it takes without blocking (all of it, where the
// pipe blocks). A program that has closed its end makes that EPIPE here
// rather than a SIGPIPE that ends the caller.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size);

class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    // Starts argv[0] (looked up on PATH when it holds no slash) with argv as
    // its arguments. Throws std::system_error when it cannot be started: a
    // program that is missing or cannot be run, or a file of the options
    // that cannot be opened.
    ChildProcess(std::vector<std::string> argv, ProcessOptions options = {});
    // Kills the program if it still runs, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // The instant just before the process was created.
    Clock::time_point started() const { return m_started; }

    // Sends the signal, unless the program has already been reaped.
    void signal(int number);

    // Whether the program still runs. Reads what it has written meanwhile,
    // so that it never blocks on a full pipe while the caller watches it.
    bool running();

    // Waits until it ends and its output is read to the end; its result.
    ProcessResult wait();
    // The same within the limit; nothing when it still runs by then.
    std::optional<ProcessResult> waitFor(std::chrono::milliseconds limit);

private:
    std::optional<ProcessResult> finish(std::optional<Clock::time_point> deadline);
    // Feeds standard input and reads the output until the deadline (none:
    // no limit), or until all pipes are at their end. With untilEnd, also
    // returns after each round of reading and when the program has ended.
    void exchange(std::optional<Clock::time_point> deadline, bool untilEnd);
    bool exited() const;
    void reap();
    void closeAll();

    pid_t m_pid = -1;
    Clock::time_point m_started;
    int m_input = -1; // our ends of the pipes, -1 once closed
    int m_output = -1;
    int m_error = -1;
    int m_pidFd = -1; // readable once it has ended
    std::string m_inputBytes;
    std::size_t m_inputWritten = 0;
    std::optional<ProcessResult> m_result; // once reaped
    std::string m_out;
    std::string m_err;
};

// Runs the program to its end.
ProcessResult RunProcess(std::vector<std::string> argv, ProcessOptions options = {});
