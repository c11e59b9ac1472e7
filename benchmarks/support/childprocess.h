// A program started by a benchmark: started at a known instant, ended and
// reaped by its owner, with what the kernel counted of its resources.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    // What the process used over its whole life, all its threads together.
    struct Usage {
        long PeakResidentKiB = 0;
        double CpuMilliseconds = 0;
    };

    // Starts the program on the X display of the environment, with Qt's xcb
    // platform whatever the caller's QT_QPA_PLATFORM says, and its output
    // thrown away. Throws std::system_error when it cannot be started.
    explicit ChildProcess(const std::string& program, const std::vector<std::string>& arguments = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // The instant just before the process was created.
    Clock::time_point started() const { return m_started; }
    bool running() const;

    // Kills the process if it still runs and reaps it. Ending it right after
    // the moment of interest makes its usage that of its life up to then.
    Usage end();

private:
    pid_t m_pid = -1;
    Clock::time_point m_started;
    std::optional<Usage> m_usage; // once reaped
};
