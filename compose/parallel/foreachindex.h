// Work on many pages at once: each page's parse and merge stands apart from
// the others', so a site's pages are spread over the machine's threads.
// Standard C++ only.
#pragma once

#include <cstddef>
#include <functional>

// Calls `work(index)` once for every index below `count`, on as many threads
// as the machine runs at once (the caller's among them), but no more than
// `count` / `indexesPerThread` of them. The calls are in no set order.
//
// When calls throw, the others start no more calls, and once every thread has
// stopped, what the call of the lowest index threw is thrown again, so that a
// run that fails on two pages names the same one each time.
//
// The threads it starts take no asynchronous signal: a stop signal still
// reaches the caller's thread, where the run's waits expect it.
void ForEachIndex(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t indexesPerThread = 1);

// How many pages a run reads before it hands them to ForEachIndex: enough to
// keep every thread busy, few enough bytes to hold at once; and how many
// pages are worth a thread of their own (one costs about what parsing a
// head does).
inline constexpr std::size_t BatchPages = 256;
inline constexpr std::size_t BatchBytes = 8 << 20;
inline constexpr std::size_t PagesPerThread = 4;
