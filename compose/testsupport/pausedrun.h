// Waiting for a run of metatag-compose-faults that METATAG_PAUSE_AT stopped
// (see faultinjection.cpp), so that a test can change its folder then.
#pragma once

#include "support/childprocess.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

// Whether the process stopped itself within 20 s.
inline bool WaitUntilStopped(ChildProcess& run)
{
    using namespace std::chrono_literals;
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < limit && run.running()) {
        // The state follows the command name in parentheses, which may hold any byte.
        std::ifstream stat("/proc/" + std::to_string(run.pid()) + "/stat");
        const std::string line{std::istreambuf_iterator<char>(stat), {}};
        const std::size_t state = line.rfind(')');
        if (state != std::string::npos && line.compare(state, 3, ") T") == 0)
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}
