// The time since a moment of the steady clock, in milliseconds: what the
// benchmarks measure their runs and baselines by.
#pragma once

#include <chrono>

inline double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
